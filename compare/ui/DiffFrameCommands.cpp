// The two-way frame's commands on files, editing and the compare options: saving each
// side (also under a new name), reopening both files, the sample pair, the editing
// commands routed to the focused path box or compare view, Swap, the find window, and
// the compare options with the states of their menu items.
#include <algorithm>

#include "app/ui/MainFrame.h"
#include "compare/CodeMergeDoc.h"
#include "compare/CompareSettings.h"
#include "compare/ui/CodeMergeView.h"
#include "compare/ui/DiffFrame.h"
#include "compare/ui/DiffmarkView.h"
#include "controls/EditBrowseCtrlEx.h"
#include "platform/base/File.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "platform/ui/frames/MFCToolBar.h"
#include "platform/ui/frames/ToolBarButtons.h"
#include "res/Resource.h"
#include "settings/AppPaths.h"
#include "settings/AppServices.h"
#include "settings/FileHelpers.h"
#include "settings/GeneralHelpers.h"
#include "settings/ui/IgnoreOptionDlg.h"
#include "text/ui/DlgFindText.h"

namespace {

// Handles the commands of a two-way compare frame by combining three things: which window has the
// focus, what the document holds, and the stored settings. Clipboard, delete and undo commands go
// to the focused path box or a compare view. Saving goes through the document and then brings the
// path boxes, titles and file times up to date. Most changes of compare options end in OnRefresh,
// which asks about unsaved edits, reopens the paths typed in the boxes and restores the caret.
// Mode and filter changes rescan the loaded document instead. Side 0 is left and side 1 is right
// throughout.
CAppSettings* Settings() { return GetAppSettings(); }

bool IsSameNameMode(TCompareMode mode)
{
    return mode == COMPARE_MODE_SAME_NAME_LEFT || mode == COMPARE_MODE_SAME_NAME_RIGHT ||
           mode == COMPARE_MODE_SAME_NAME_ALPHA;
}

// The commands that belong to whatever has the focus: the frame answers them before the
// active view would, so that a focused path box gets them.
bool IsFocusRoutedCommand(UINT id)
{
    switch (id) {
    case ID_FILE_SAVE:
    case ID_EDIT_COPY:
    case ID_EDIT_CUT:
    case ID_EDIT_PASTE:
    case ID_EDIT_UNDO:
    case ID_EDIT_REDO:
    case ID_EDIT_DELETE:
    case ID_EDIT_DELETE_BACK:
        return true;
    default:
        return false;
    }
}

CString FileNamePart(const CString& path)
{
    CString name;
    SplitFolderAndFileName(path, &name);
    return name;
}

// Bit 2 of the name-matching option lets parameter lists differ, bit 1 the parents.
DWORD AllowDiffNameBit(UINT id) { return id == ID_COMPARE_ALLOW_DIFFERENT_PARAMETERS ? 4u : 2u; }

} // namespace

// Takes the bare file name, not a path. "notes.h" has its last dot at 5, so Mid(6) gives "h";
// "a.tar.gz" gives "gz". A name without a dot is returned whole, and only an empty name falls back
// to the stored extension.
CString SaveAsExtension(const CString& fileName, const CString& storedExtension)
{
    if (fileName.IsEmpty())
        return storedExtension;
    const int dot = fileName.ReverseFind(L'.');
    return dot < 0 ? fileName : fileName.Mid(dot + 1);
}

// The folder part is cut off before the search for a dot, so "src.old\readme" gives an empty
// string and not "old\readme". Unlike SaveAsExtension, a name without a dot yields empty, which
// the caller takes as nothing to remember.
CString ChosenExtension(const CString& path)
{
    const CString name = FileNamePart(path);
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

// One coefficient holds the state of two menu items: 100 is word by word, 0 is char by char, and
// 62 is neither. Word by word turns 100 into 62 and anything else, 0 included, into 100. Char by
// char turns 0 into 62 and anything else into 0. Switching one on therefore switches the other
// off.
int ToggledWordCoef(int coef, bool wordByWord)
{
    if (wordByWord)
        return coef == 100 ? 62 : 100;
    return coef != 0 ? 0 : 62;
}

// Returns 0 for left, 1 for right and -1 when the group numbers decide nothing, which leaves the
// choice to the caller. Undo takes the higher number: left 7 and right 5 undo on the left.
int GlobalUndoSide(int leftGroup, int rightGroup, bool redo)
{
    // Equal numbers include 0 and 0, so once past this test at most one side is 0, and the redo
    // tests below can name the other side without checking it.
    if (leftGroup == rightGroup)
        return -1;
    if (!redo)
        return leftGroup > rightGroup ? 0 : 1;
    // The oldest undone group is redone first; a side with nothing to redo never is.
    if (leftGroup == 0)
        return 1;
    if (rightGroup == 0)
        return 0;
    // Redo runs the opposite way to undo. With 7 undone on the left and 9 on the right, the left
    // goes first, so groups return in the order they were made.
    return leftGroup < rightGroup ? 0 : 1;
}

// ---- Routing --------------------------------------------------------------------------

BOOL CDiffFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The qualified call looks only in this frame's own message map and skips the usual routing
    // through the active view. An ID that finds no handler there falls through to the normal route
    // below. Update requests take the same path as the commands, so a menu item's state comes from
    // the same place that will run it.
    if ((nCode == CN_COMMAND || nCode == CN_UPDATE_COMMAND_UI) && IsFocusRoutedCommand(nID) &&
        CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CVxMDIChildWndEx::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Goes by the real keyboard focus, not by the frame's active view: a view can stay active while a
// path box or a dialog has the keyboard, and then this returns null.
CCodeMergeView* CDiffFrame::FocusedCompareView() const
{
    const HWND focus = ::GetFocus();
    if (!focus)
        return nullptr;
    for (CCodeMergeView* view : {m_pLeftView, m_pRightView})
        if (view && view->m_hWnd == focus)
            return view;
    return nullptr;
}

// Returns the window inside a path box that has the focus, not the box itself. The callers send it
// edit messages such as EM_GETSEL and WM_CLEAR, which are meant for the edit control and not for
// the combo box around it.
HWND CDiffFrame::FocusedPathEdit() const
{
    const HWND focus = ::GetFocus();
    if (!focus)
        return nullptr;
    for (const CComboBoxCustom* box : {&m_leftPath, &m_rightPath})
        if (box->m_hWnd && focus != box->m_hWnd && ::IsChild(box->m_hWnd, focus))
            return focus;
    return nullptr;
}

// The user's switch comes first and overrules the rest. A text compare is then always editable,
// while a code compare must show the whole file with no section filter, because otherwise its rows
// are not the file's full sequence of lines.
bool CDiffFrame::CanEdit() const
{
    if (!m_nEditable)
        return false;
    if (!m_pDoc || !m_pDoc->IsCodeOriented())
        return true;
    return m_pDoc->GetSectionFilter() == SECTION_FILTER_ALL &&
           m_pDoc->GetCompareMode() == COMPARE_MODE_WHOLE_FILE_CODE;
}

// ---- Saving ---------------------------------------------------------------------------

bool CDiffFrame::ConfirmSaveOfMissingFile(bool bLeft)
{
    // Needs a document, which the caller has checked. The question comes up only when a file was
    // already noted as missing and the path still leads to nothing, so a file that has come back
    // in the meantime is saved without asking.
    const CString& name = bLeft ? m_pDoc->GetLeftFileName() : m_pDoc->GetRightFileName();
    if (!m_bMissingFile || GetPathType(name) != 0)
        return true;
    return dyvex::AppMessageBox(bLeft ? L"The left file is no longer available, do you still want to save?"
                                      : L"The right file is no longer available, do you still want to save?",
                                MB_ICONQUESTION | MB_YESNO) == IDYES;
}

bool CDiffFrame::SaveSideCommand(bool bLeft)
{
    if (!m_pDoc)
        return false;
    // This is a copy, not a reference into the document, so the name passed to SaveSide does not
    // depend on what the document does with its own string during the save.
    const CString name = bLeft ? m_pDoc->GetLeftFileName() : m_pDoc->GetRightFileName();
    if (name.IsEmpty())
        return SaveSideAs(bLeft);
    if (!ConfirmSaveOfMissingFile(bLeft))
        return false;
    CWaitCursor wait;
    // The folder compare that opened this pair must not read our own save as a change
    // made outside, and decides the pair again once it is written.
    IFolderCompareLink* folder = HasFolderLink() ? GetFolderLink() : nullptr;
    if (folder)
        folder->StopWatchers();
    const bool saved = m_pDoc->SaveSide(bLeft, name);
    if (folder) {
        // The watchers start again whether or not the save worked; only the pair's status depends
        // on success. An early return between the stop and this line would leave the folder
        // compare without its watchers.
        folder->StartWatchers();
        if (saved)
            folder->UpdatePairStatus(m_pLinkItem);
    }
    for (CCodeMergeView* view : {m_pLeftView, m_pRightView})
        if (view)
            view->InvalidateVisibleLines();
    Invalidate(FALSE);
    return saved;
}

void CDiffFrame::OnFileSave()
{
    // With the focus in a path box there is no compare view to pick a side from, so nothing is
    // saved. Side 1 is the right file; the argument asks for the left one.
    if (CCodeMergeView* view = FocusedCompareView())
        SaveSideCommand(view->GetSide() != 1);
}

void CDiffFrame::OnUpdateFileSave(CCmdUI* cmdUI)
{
    CCodeMergeView* view = FocusedCompareView();
    cmdUI->Enable(view && view->GetBuffer() && view->GetBuffer()->IsModified());
}

bool CDiffFrame::SaveSideAs(bool bLeft)
{
    if (!m_pDoc)
        return false;
    const CString path = bLeft ? m_pDoc->GetLeftFileName() : m_pDoc->GetRightFileName();
    CAppSettings* s = Settings();
    // The extension serves both as the dialog's default and as its first filter. For "main.cpp"
    // the filter list begins "(*.cpp)|*.cpp|", followed by the entry for all files.
    const CString extension = SaveAsExtension(FileNamePart(path), s ? s->AutoSavedFileExt : CString(L"cpp"));
    CString filter, filterList;
    filter.Format(L"*.%s", extension.GetString());
    filterList.Format(L"(%s)|%s|All Files (*.*) | *.*||", filter.GetString(), filter.GetString());
    // The right file's dialog of Save Both As starts in the folder just chosen for the left.
    const CString initial = !bLeft && m_bSaveBothAs ? FileNamePart(path) : path;
    CFileDialog dialog(FALSE, extension, initial, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filterList, this);
    if (dialog.DoModal() != IDOK)
        return false;
    const CString chosen = dialog.GetPathName();
    if (chosen.IsEmpty())
        return false;
    bool saved;
    {
        CWaitCursor wait;
        saved = m_pDoc->SaveSide(bLeft, chosen);
    }
    // Only a real extension of the chosen file's name is kept for the next side without
    // a name: a dot in a folder name, or none at all, says nothing about the file type.
    if (saved && bLeft && s) {
        const CString kept = ChosenExtension(chosen);
        if (!kept.IsEmpty())
            s->AutoSavedFileExt = kept;
    }
    UpdatePathCombosFromDocument();
    UpdateTitles();
    // Called mainly for what it does on the way: it stores the current file times in the document,
    // so that this save is not reported later as a change from outside. Of the results only the
    // missing flags are used, and the frame's own missing mark is dropped only when neither side
    // is reported missing.
    bool leftChanged = false, rightChanged = false, leftMissing = false, rightMissing = false;
    CheckFilesChanged(leftChanged, rightChanged, leftMissing, rightMissing);
    if (!leftMissing && !rightMissing)
        m_bMissingFile = false;
    Invalidate(FALSE);
    return saved;
}

void CDiffFrame::OnSaveBothAs()
{
    m_bSaveBothAs = true;
    // SendMessage returns only after the command has been handled, so the flag is set during both
    // dialogs. Posted messages would run after it had been cleared. Cancelling the left dialog
    // does not stop the right one from opening.
    SendMessage(WM_COMMAND, ID_FILE_SAVE_LEFT_AS, 0);
    SendMessage(WM_COMMAND, ID_FILE_SAVE_RIGHT_AS, 0);
    m_bSaveBothAs = false;
}

void CDiffFrame::UpdatePathCombosFromDocument()
{
    if (!m_pDoc)
        return;
    for (bool left : {true, false}) {
        CComboBoxCustom& box = left ? m_leftPath : m_rightPath;
        const CString& name = left ? m_pDoc->GetLeftFileName() : m_pDoc->GetRightFileName();
        if (!box.m_hWnd)
            continue;
        CString text;
        box.GetWindowText(text);
        // Only a differing name is added, since AddString would otherwise put the same path into
        // the drop-down list again after each save.
        if (text != name) {
            box.AddString(name);
            box.SetWindowText(name);
        }
    }
}

// Returns true if a side has changed or is missing, and the four flags tell which. They are
// cleared first, so the caller need not set them. A side without a name is skipped and counts as
// neither. Times are compared as formatted text, so a change too small to show in that text is not
// noticed.
bool CDiffFrame::CheckFilesChanged(bool& leftChanged, bool& rightChanged, bool& leftMissing, bool& rightMissing)
{
    leftChanged = rightChanged = leftMissing = rightMissing = false;
    if (!m_pDoc || (!m_pDoc->LeftExists() && !m_pDoc->RightExists()))
        return false;
    for (bool left : {true, false}) {
        const CString& name = left ? m_pDoc->GetLeftFileName() : m_pDoc->GetRightFileName();
        if (name.IsEmpty())
            continue;
        CFileStatus status;
        if (!CFile::GetStatus(name, status)) {
            (left ? leftMissing : rightMissing) = true;
            continue;
        }
        CString time;
        FormatTimeStamp(status.m_mtime, time);
        if (time != (left ? m_pDoc->GetLeftTimeText() : m_pDoc->GetRightTimeText())) {
            // The new time is stored as soon as it is seen, so each change is reported once: a
            // second call without another write finds equal texts. A caller that ignores the flag
            // has used up that report.
            m_pDoc->SetSideTimeText(left, time);
            (left ? leftChanged : rightChanged) = true;
        }
    }
    return leftChanged || rightChanged || leftMissing || rightMissing;
}

// ---- Reopening ------------------------------------------------------------------------

bool CDiffFrame::PrepareRefresh(CString& left, CString& right, bool& addToHistory)
{
    // The paths come from the boxes and not from the document, so a path that was typed or picked
    // but not yet opened takes effect here. Returning false means that the user declined or a
    // temporary file failed, and the caller must not reopen.
    m_leftPath.GetWindowText(left);
    m_rightPath.GetWindowText(right);
    addToHistory = true;
    if (!m_pDoc)
        return true;
    CCodeTextBuffer* leftBuffer = m_pDoc->GetLeftBuffer();
    CCodeTextBuffer* rightBuffer = m_pDoc->GetRightBuffer();
    const bool leftText = leftBuffer->GetTextLineCount(true) > 0 && leftBuffer->IsModified();
    const bool rightText = rightBuffer->GetTextLineCount(true) > 0 && rightBuffer->IsModified();
    // Text typed into a side that has no file would be lost by the reopen: it goes to a
    // temporary file, which the reopen reads instead.
    const bool leftUnnamed = leftText && left.IsEmpty();
    const bool rightUnnamed = rightText && right.IsEmpty();
    if (leftUnnamed || rightUnnamed) {
        LPCWSTR question =
            leftUnnamed && rightUnnamed
                ? L"Warning: the both file names are unknown, two temp files will be created.\nDo you want to continue?"
            : leftUnnamed ? L"Warning: the left file name are unknown, a temp file will be created.\nDo you want to continue?"
                          : L"Warning: the right file name are unknown, a temp file will be created.\nDo you want to continue?";
        if (dyvex::AppMessageBox(question, MB_ICONQUESTION | MB_YESNO) != IDYES)
            return false;
        for (bool side : {true, false}) {
            // Skips a side that needs no temporary file. If the second file fails, the first has
            // already been written, but the whole refresh is still called off.
            if (side ? !leftUnnamed : !rightUnnamed)
                continue;
            const CString temp = MakeTempFileName(side ? L"file0" : L"file1", L"", true, 1);
            CCodeTextBuffer* buffer = side ? leftBuffer : rightBuffer;
            if (temp.IsEmpty() || !buffer->SaveToFile(temp, kLineEndAuto, true)) {
                dyvex::AppMessageBox(L"Cannot create a temporary file.", MB_OK | MB_ICONSTOP);
                return false;
            }
            (side ? left : right) = temp;
        }
        // Applies to the pair as a whole: one temporary file is enough to keep both paths out of
        // the history.
        addToHistory = false;
    }
    // Asked whatever the compare shows: a text compare has no sections, but its edits
    // are as much the user's work as those of a code compare.
    const bool leftModified = leftBuffer->IsModified();
    const bool rightModified = rightBuffer->IsModified();
    LPCWSTR warning = leftModified && rightModified
                          ? L"Warning: Both unsaved contents will be lost.\nDo you want to continue?"
                      : leftModified  ? L"Warning: Left unsaved content will be lost.\nDo you want to continue?"
                      : rightModified ? L"Warning: Right unsaved content will be lost.\nDo you want to continue?"
                                      : nullptr;
    return !warning || dyvex::AppMessageBox(warning, MB_ICONQUESTION | MB_YESNO) == IDYES;
}

bool CDiffFrame::ReopenFiles(const CString& left, const CString& right, int compareKind, bool addToHistory)
{
    // The main frame gets this frame as the one to reuse. Without a main frame the files open
    // directly here, and then neither the compare kind nor the history flag has any effect.
    if (CMainFrame* main = GetMainFrameWnd())
        return main->OpenTwoWayCompare(left, right, static_cast<TCompareKind>(compareKind), this, addToHistory, 0,
                                       0) != FALSE;
    CAppSettings* s = Settings();
    return OpenFiles(left, right, s ? s->AllowUsecodeMode : TRUE, FALSE) != FALSE;
}

void CDiffFrame::OnRefresh()
{
    CString left, right;
    bool addToHistory = true;
    if (!PrepareRefresh(left, right, addToHistory))
        return;
    // The view the user works in keeps its place through the reopen, and the other
    // view follows it.
    CCodeMergeView* active = FocusedCompareView();
    // With the focus in a path box, as after pressing Enter there, no compare view has the
    // keyboard, so the active view supplies the place to keep.
    if (!active)
        active = dynamic_cast<CCodeMergeView*>(GetActiveView());
    // Side, caret and top line are kept as plain values because the reopen may replace the views.
    // The view pointers are read from the members again afterwards, and the old one is not used.
    const int side = active ? active->GetSide() : -1;
    const CPoint caret = active ? active->GetCursorPos() : CPoint();
    const int top = active ? active->GetTopLine() : 0;
    if (active)
        m_bRefreshing = true;
    const bool opened = ReopenFiles(left, right, kCompareTextFiles, addToHistory);
    // Cleared right after the reopen and before any return, so a failed reopen does not leave the
    // frame marked as refreshing.
    m_bRefreshing = false;
    if (!opened || side < 0 || !m_pLeftView || !m_pRightView)
        return;
    CCodeMergeView* kept = side == 1 ? m_pRightView : m_pLeftView;
    CCodeMergeView* other = side == 1 ? m_pLeftView : m_pRightView;
    for (CCodeMergeView* view : {other, kept}) {
        if (!view->GetBuffer())
            continue;
        const int lines = view->GetLineCount();
        // The file may have become shorter. A caret on row 120 of a file that now has 80 lines
        // goes to row 79. The inner max keeps the upper bound at 0 for an empty view, since
        // std::clamp must not get an upper bound below the lower one.
        CPoint place(caret.x, std::clamp(caret.y, 0, std::max(lines - 1, 0)));
        view->SetCursorPos(place);
        view->ScrollToLine(std::clamp(top, 0, std::max(lines - 1, 0)), true, true);
    }
    // FALSE makes the view active without notifying it, and it is that notice which normally moves
    // the focus. SetFocus therefore has to follow.
    SetActiveView(kept, FALSE);
    kept->SetFocus();
}

void CDiffFrame::BrowseForSide(bool bLeft)
{
    CComboBoxCustom& box = bLeft ? m_leftPath : m_rightPath;
    CComboBoxCustom& other = bLeft ? m_rightPath : m_leftPath;
    CString initial;
    box.GetWindowText(initial);
    CFileDialog dialog(TRUE, nullptr, initial, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_EXPLORER |
                                                   OFN_DONTADDTORECENT,
                       nullptr, nullptr);
    if (dialog.DoModal() != IDOK)
        return;
    std::vector<CString> picked;
    // Stops at two paths, the number of targets below. The first pick goes to the side whose
    // button was used and the second to the other side; further picks are ignored. With a single
    // pick the other box keeps its text.
    for (POSITION pos = dialog.GetStartPosition(); pos && picked.size() < 2;)
        picked.push_back(dialog.GetNextPathName(pos));
    if (picked.empty())
        return;
    CComboBoxCustom* targets[] = {&box, &other};
    for (size_t i = 0; i < picked.size(); ++i) {
        // The left box keeps every pick in its list; the right one lists a path once.
        if (bLeft)
            targets[i]->AddString(picked[i]);
        else
            targets[i]->AddUniqueString(picked[i], FALSE);
        targets[i]->SetWindowText(picked[i]);
    }
    OnRefresh();
}

LRESULT CDiffFrame::OnPathsPicked(WPARAM wParam, LPARAM)
{
    // The array belongs to the sender and is only read during this call.
    const auto* picked = reinterpret_cast<const CStringArray*>(wParam);
    if (picked)
        m_nPathChoices += static_cast<int>(picked->GetSize());
    CAppSettings* s = Settings();
    const int when = s ? static_cast<int>(s->GeneralTypeWhenCompare) : 0;
    // Setting 0 reopens on each pick. Setting 1 waits until more than one path has been picked in
    // total: a first single pick makes the count 1 and waits, a second makes it 2 and reopens. The
    // count is not reset here, so later picks reopen at once. Other values leave the reopen to the
    // user.
    if (when == 0 || (when == 1 && m_nPathChoices > 1))
        OnRefresh();
    return 0;
}

void CDiffFrame::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    const HWND focus = ::GetFocus();
    // The focus is normally on the edit control inside the combo box, so children count as well as
    // the box itself.
    const bool inPathBox = focus && ((m_leftPath.m_hWnd && (focus == m_leftPath.m_hWnd ||
                                                             ::IsChild(m_leftPath.m_hWnd, focus))) ||
                                     (m_rightPath.m_hWnd && (focus == m_rightPath.m_hWnd ||
                                                              ::IsChild(m_rightPath.m_hWnd, focus))));
    if (nChar == VK_RETURN && inPathBox) {
        OnRefresh();
        return;
    }
    CVxMDIChildWndEx::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CDiffFrame::OnSample()
{
    CAppPaths* paths = GetAppPaths();
    const CString folder = paths ? CAppPaths::WithTrailingSeparator(paths->GetExeFolder()) : CString();
    const CString first = folder + L"sample/file1.c";
    const CString second = folder + L"sample/file2.c";
    for (const CString& path : {first, second}) {
        // Both files are checked before anything is touched, so a missing sample leaves the
        // current compare as it is.
        if (GetPathType(path) != 2) {
            CString text;
            text.Format(L"Cannot open sample file %s.", path.GetString());
            dyvex::AppMessageBox(text, MB_OK);
            return;
        }
    }
    // The sample replaces this tab's compare: its unsaved edits are asked about first.
    if (m_pDoc && !m_pDoc->ConfirmDiscardEdits())
        return;
    ReopenFiles(first, second, kCompareNone, true);
}

// ---- Editing --------------------------------------------------------------------------

void CDiffFrame::RouteClipboardCommand(UINT editMessage, UINT command)
{
    // The two targets need different messages for the same action: the edit control takes an edit
    // message such as WM_COPY, while the compare view gets the menu command. That command is sent
    // straight to the view's window, not back through this frame's routing.
    if (const HWND edit = FocusedPathEdit()) {
        ::SendMessageW(edit, editMessage, 0, 0);
        return;
    }
    if (CCodeMergeView* view = FocusedCompareView())
        view->SendMessage(WM_COMMAND, command, 0);
}

// Shared by the undo and redo commands and their menu states, so an item is enabled for the same
// view that will act. With global undo on, the group numbers of both buffers choose the side,
// whatever has the focus. The focused view, possibly null, is used when global undo is off, a view
// or buffer is missing, or the numbers are equal.
CCodeMergeView* CDiffFrame::UndoTarget(bool redo) const
{
    CCodeMergeView* focused = FocusedCompareView();
    CAppSettings* s = Settings();
    const bool global = s ? s->GlobalUndo != 0 : true;
    if (!global || !m_pLeftView || !m_pRightView || !m_pLeftView->GetBuffer() || !m_pRightView->GetBuffer())
        return focused;
    const CBaseTextBuffer* left = m_pLeftView->GetBuffer();
    const CBaseTextBuffer* right = m_pRightView->GetBuffer();
    const int side = redo ? GlobalUndoSide(left->GetRedoGroupId(), right->GetRedoGroupId(), true)
                          : GlobalUndoSide(left->GetUndoGroupId(), right->GetUndoGroupId(), false);
    return side == 0 ? m_pLeftView : side == 1 ? m_pRightView : focused;
}

void CDiffFrame::OnEditUndo()
{
    if (const HWND edit = FocusedPathEdit()) {
        ::SendMessageW(edit, EM_UNDO, 0, 0);
        return;
    }
    if (CCodeMergeView* view = UndoTarget(false)) {
        // Global undo can pick the side without the focus, so the focus moves there first and the
        // user sees where the text changes.
        view->SetFocus();
        view->OnEditUndo();
    }
}

void CDiffFrame::OnUpdateEditUndo(CCmdUI* cmdUI)
{
    if (const HWND edit = FocusedPathEdit()) {
        cmdUI->Enable(::SendMessageW(edit, EM_CANUNDO, 0, 0) != 0);
        return;
    }
    if (CCodeMergeView* view = UndoTarget(false))
        view->OnUpdateEditUndo(cmdUI);
    else
        cmdUI->Enable(FALSE);
}

void CDiffFrame::OnEditRedo()
{
    // Redo has no branch for a path box. With global undo on, a view can be the target even while
    // a box has the focus.
    if (CCodeMergeView* view = UndoTarget(true)) {
        view->SetFocus();
        view->OnEditRedo();
    }
}

void CDiffFrame::OnUpdateEditRedo(CCmdUI* cmdUI)
{
    if (CCodeMergeView* view = UndoTarget(true))
        view->OnUpdateEditRedo(cmdUI);
    else
        cmdUI->Enable(FALSE);
}

void CDiffFrame::OnEditDelete()
{
    if (const HWND edit = FocusedPathEdit()) {
        DWORD start = 0, end = 0;
        ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        // Without a selection, Delete removes the character after the caret, so that one is
        // selected first: a caret at 4 becomes the range 4 to 5. At the end of the text the range
        // stays empty and WM_CLEAR removes nothing.
        if (start == end)
            ::SendMessageW(edit, EM_SETSEL, start, start + 1);
        ::SendMessageW(edit, WM_CLEAR, 0, 0);
        return;
    }
    if (CCodeMergeView* view = FocusedCompareView())
        view->OnEditDelete();
}

void CDiffFrame::OnEditDeleteBack()
{
    if (const HWND edit = FocusedPathEdit()) {
        DWORD start = 0, end = 0;
        ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        if (start == end && start > 0) {
            ::SendMessageW(edit, EM_SETSEL, start - 1, start);
            // Moves the local copy along with the selection. A caret at 4 selects 3 to 4, and only
            // with start now 3 does the test below see a range to clear. A caret at 0 skips this,
            // stays equal to end and deletes nothing.
            start -= 1;
        }
        if (start != end)
            ::SendMessageW(edit, WM_CLEAR, 0, 0);
        return;
    }
    if (CCodeMergeView* view = FocusedCompareView())
        view->OnEditBackspace();
}

void CDiffFrame::OnEditable()
{
    // The switch is kept both in this frame and in the settings. The focused view then refreshes
    // its caret to match the new state.
    m_nEditable = m_nEditable ? 0 : 1;
    if (CAppSettings* s = Settings())
        s->GeneralIsEditable = m_nEditable;
    if (CCodeMergeView* view = FocusedCompareView())
        view->RefreshCaret();
}

void CDiffFrame::OnUpdateEditable(CCmdUI* cmdUI)
{
    // Names the code compares in which CanEdit refuses whatever the switch says. The item is then
    // disabled, but its check mark still shows the user's own choice.
    const bool locked = m_pDoc && m_pDoc->IsCodeOriented() &&
                        (m_pDoc->GetSectionFilter() != SECTION_FILTER_ALL || IsSameNameMode(m_pDoc->GetCompareMode()));
    cmdUI->Enable(!locked);
    cmdUI->SetCheck(m_nEditable ? 1 : 0);
}

// ---- Swap -----------------------------------------------------------------------------

void CDiffFrame::OnSwap()
{
    if (!m_pDoc || !m_pLeftView || !m_pRightView)
        return;
    CWaitCursor wait;
    // Stays on until the last line of the method, because several steps in between redraw or lay
    // out the views. A return added in the middle would have to switch it off again.
    m_pDoc->SetSharedWrap(true);
    m_pDoc->SwapSides();

    CString leftText, rightText;
    m_leftPath.GetWindowText(leftText);
    m_rightPath.GetWindowText(rightText);
    m_leftPath.SetWindowText(rightText);
    m_rightPath.SetWindowText(leftText);
    if (!rightText.IsEmpty())
        m_leftPath.AddUniqueString(rightText, FALSE);
    if (!leftText.IsEmpty())
        m_rightPath.AddUniqueString(leftText, FALSE);

    ClearPairItemMaps();
    // From here on the names follow the new sides: m_pLeftView is the window that was on the
    // right. The margins, control IDs and panes below rely on this, so they cannot move above the
    // exchange.
    std::swap(m_pLeftView, m_pRightView);
    for (CCodeMergeView* view : {m_pLeftView, m_pRightView})
        view->DestroyPopups();
    // Each view window takes the place of its new side, its margin facing the middle.
    CAppSettings* s = Settings();
    m_pLeftView->SetMarginOnLeft(!(s ? s->GeneralMarginRightForLeftCV : 1));
    m_pRightView->SetMarginOnLeft(true);
    CExSplitterWnd& splitter = GetSplitter(m_nLayoutMode);
    // An MFC splitter finds the window of a pane by its control ID, so exchanging the IDs is what
    // moves the views. For a moment both carry the same ID, which is why the layout waits until
    // both are set. The second pane is row 1 when m_nLayoutMode is nonzero and column 1 otherwise.
    m_pLeftView->SetDlgCtrlID(splitter.IdFromRowCol(0, 0));
    m_pRightView->SetDlgCtrlID(m_nLayoutMode ? splitter.IdFromRowCol(1, 0) : splitter.IdFromRowCol(0, 1));
    splitter.RecalcLayout();

    m_pDoc->InvalidateVisibleLinesInViews();
    for (CCodeMergeView* view : {m_pLeftView, m_pRightView}) {
        view->ResetDisplayCache();
        view->Invalidate(FALSE);
    }
    splitter.RecalcLayout();
    if (auto* active = dynamic_cast<CCodeMergeView*>(GetActiveView()))
        active->RefreshCaret();
    // The panes that hold sides follow: the diffmark pane renames its rows in place (the
    // document named its diffmarks for the new sides; the list keeps its order and
    // selection); the function view lists the swapped sections.
    CDiffmarkView* pane = HostedDiffmarkPane();
    if (pane && pane->GetMergeDoc() == m_pDoc && ::IsWindow(pane->m_hWnd))
        pane->SwapSides();
    else
        RefreshDiffmarkPane();
    m_overviewBar.SwapSides();
    ShowInFunctionView();
    UpdateTitles();
    m_pDoc->SetSharedWrap(false);
}

// ---- Find -----------------------------------------------------------------------------

CVxEditView* CDiffFrame::GetCompareView(int side)
{
    return side == 0 ? static_cast<CVxEditView*>(m_pLeftView) : side == 1 ? m_pRightView : nullptr;
}

CVxEditView* CDiffFrame::GetActiveEditView() { return dynamic_cast<CVxEditView*>(GetActiveView()); }

void CDiffFrame::OnTextFound(CVxEditView* view)
{
    // The dialog may stay open with the keyboard: the status panes follow the match all
    // the same, and the view of the match is the one later commands act on.
    auto* found = dynamic_cast<CCodeMergeView*>(view);
    if (!found || (found != m_pLeftView && found != m_pRightView))
        return;
    // FALSE leaves out the activation notice, so the keyboard focus stays in the find dialog while
    // the view becomes the active one.
    SetActiveView(found, FALSE);
    found->ShowCaretStatus();
}

void CDiffFrame::OnFindDialogDestroyed(CDlgFindText* dialog)
{
    // The pointer is cleared only for the dialog it names, so the late end of an older dialog
    // cannot drop a newer one.
    if (m_pFindDialog == dialog)
        m_pFindDialog = nullptr;
}

void CDiffFrame::OnEditFind()
{
    m_pFindDialog = CDlgFindText::OpenForFrame(this, m_pFindDialog, false, CDlgFindText::kModeFind);
}

void CDiffFrame::OnEditReplace()
{
    m_pFindDialog = CDlgFindText::OpenForFrame(this, m_pFindDialog, false, CDlgFindText::kModeReplace);
}

void CDiffFrame::OnEditFindNext() { CDlgFindText::FindNextForFrame(this, m_pFindDialog, false); }

// ---- Compare options ------------------------------------------------------------------

void CDiffFrame::OnShowWhiteSpace()
{
    CCodeMergeView* reference = m_pLeftView ? m_pLeftView : m_pRightView;
    if (!reference)
        return;
    // The new state comes from a single view and goes to both, so two views that differed agree
    // afterwards. Toggling each on its own would keep them apart.
    const bool show = !reference->GetShowWhiteSpace();
    for (CCodeMergeView* view : {m_pLeftView, m_pRightView})
        if (view) {
            view->SetShowWhiteSpace(show);
            view->Invalidate(FALSE);
        }
}

void CDiffFrame::OnUpdateShowWhiteSpace(CCmdUI* cmdUI)
{
    cmdUI->SetCheck(m_pLeftView && m_pRightView && m_pLeftView->GetShowWhiteSpace() &&
                    m_pRightView->GetShowWhiteSpace());
}

void CDiffFrame::RunCompareModeSwitch(int mode)
{
    // Choosing the current mode again costs no rescan, and a text compare ignores the command.
    if (!m_pDoc || !m_pDoc->IsCodeOriented() || m_pDoc->GetCompareMode() == mode)
        return;
    m_pDoc->SetCompareMode(static_cast<TCompareMode>(mode));
    // The old result belongs to the previous mode, so it is dropped after the new mode is set and
    // before the rescan builds another.
    m_pDoc->ClearCompareResult();
    m_pDoc->Rescan();
}

void CDiffFrame::OnCompareModeCommand(UINT id)
{
    switch (id) {
    case ID_COMPARE_ORDER_LEFT: RunCompareModeSwitch(COMPARE_MODE_SAME_NAME_LEFT); break;
    case ID_COMPARE_ORDER_RIGHT: RunCompareModeSwitch(COMPARE_MODE_SAME_NAME_RIGHT); break;
    case ID_COMPARE_ORDER_ALPHABETIC: RunCompareModeSwitch(COMPARE_MODE_SAME_NAME_ALPHA); break;
    default: RunCompareModeSwitch(COMPARE_MODE_WHOLE_FILE_CODE); break;
    }
}

void CDiffFrame::OnUpdateCompareModeCommand(CCmdUI* cmdUI)
{
    if (!m_pDoc)
        return;
    const TCompareMode mode = m_pDoc->GetCompareMode();
    switch (cmdUI->m_nID) {
    case ID_COMPARE_WHOLE_FILE_ORIGINALLY:
        cmdUI->Enable(TRUE);
        cmdUI->SetCheck(mode == COMPARE_MODE_WHOLE_FILE_CODE || !m_pDoc->IsCodeOriented());
        break;
    case ID_COMPARE_ORDER_LEFT:
    case ID_COMPARE_ORDER_RIGHT:
    case ID_COMPARE_ORDER_ALPHABETIC: {
        const TCompareMode own = cmdUI->m_nID == ID_COMPARE_ORDER_LEFT    ? COMPARE_MODE_SAME_NAME_LEFT
                                 : cmdUI->m_nID == ID_COMPARE_ORDER_RIGHT ? COMPARE_MODE_SAME_NAME_RIGHT
                                                                          : COMPARE_MODE_SAME_NAME_ALPHA;
        cmdUI->Enable(mode != COMPARE_MODE_WHOLE_FILE_TEXT);
        cmdUI->SetCheck(mode == own);
        break;
    }
    default: break;
    }
}

void CDiffFrame::OnSelectCompareMode()
{
    if (!m_pDoc)
        return;
    CComboBox* combo = nullptr;
    CObList buttons;
    CMFCToolBar::GetCommandButtons(ID_COMPARE_SELECT_MODE, buttons);
    // The command can sit on several toolbars, each with its own combo box. The one with the focus
    // is the one the user has just changed.
    for (POSITION pos = buttons.GetHeadPosition(); pos;) {
        auto* button = dynamic_cast<CMFCToolBarComboBoxButton*>(buttons.GetNext(pos));
        if (button && button->HasFocus()) {
            combo = button->GetComboBox();
            break;
        }
    }
    if (!combo) {
        dyvex::AppMessageBox(L"Show \"Set Active Configuration\" dialog....", MB_OK);
        return;
    }
    const bool codeOriented = combo->GetCurSel() != 0;
    // A language record is settled before the kind of compare is looked at. Two unnamed sides are
    // treated as C++ files. Named sides with a compare tree use their common type, or C++ if they
    // have none. If that fails too, nothing changes.
    if (!m_pDoc->GetLanguageRecord()) {
        const CString& left = m_pDoc->GetLeftFileName();
        const CString& right = m_pDoc->GetRightFileName();
        const TLanguageRecord* record = nullptr;
        bool found;
        if (left.IsEmpty() && right.IsEmpty())
            found = GetCommonFileType(L"*.cpp", L"*.cpp", record);
        else if (m_pDoc->HasCompareTree())
            found = GetCommonFileType(left, right, record) || GetCommonFileType(L"*.cpp", L"*.cpp", record);
        else
            found = true; // names without a tree: the reopen detects the language itself
        if (!found)
            return;
        m_pDoc->SetLanguageRecord(record);
    }
    if (m_pDoc->IsCodeOriented() == codeOriented)
        return;
    m_pDoc->SetCodeOriented(codeOriented);
    CWaitCursor wait;
    m_pDoc->SwitchCodeOriented();
}

void CDiffFrame::OnSectionFilterCommand(UINT id)
{
    if (!m_pDoc)
        return;
    // Menu IDs become filter values by their distance from ID_COMPARE_SHOW_ALL_SECTIONS: that ID
    // itself gives 0 and the ID two above it gives 2. The IDs must stay consecutive and in the
    // order of TSectionFilter. The one named here is matched separately, and
    // OnUpdateSectionFilterCommand needs the same mapping for its check marks.
    const TSectionFilter filter = id == ID_COMPARE_SHOW_DIFF_NO_ISOLATED
                                      ? SECTION_FILTER_DIFF_NO_ISOLATED
                                      : static_cast<TSectionFilter>(id - ID_COMPARE_SHOW_ALL_SECTIONS);
    if (m_pDoc->GetSectionFilter() == filter)
        return;
    m_pDoc->SetSectionFilter(filter);
    m_pDoc->Rescan();
}

void CDiffFrame::OnUpdateSectionFilterCommand(CCmdUI* cmdUI)
{
    if (!m_pDoc)
        return;
    const TSectionFilter filter = cmdUI->m_nID == ID_COMPARE_SHOW_DIFF_NO_ISOLATED
                                      ? SECTION_FILTER_DIFF_NO_ISOLATED
                                      : static_cast<TSectionFilter>(cmdUI->m_nID - ID_COMPARE_SHOW_ALL_SECTIONS);
    cmdUI->Enable(m_pDoc->IsCodeOriented());
    cmdUI->SetCheck(m_pDoc->GetSectionFilter() == filter);
}

void CDiffFrame::OnAllowDifferentNames(UINT id)
{
    CAppSettings* s = Settings();
    if (!m_pDoc || !m_pDoc->IsCodeOriented() || !s)
        return;
    // XOR flips one bit and leaves the other alone: 2 becomes 6 when different parameters are
    // allowed, and 2 again on the next use. The option is stored in any code compare, but only the
    // same-name modes reopen the files for it.
    s->ViewAllowDiffName ^= AllowDiffNameBit(id);
    if (IsSameNameMode(m_pDoc->GetCompareMode()))
        OnRefresh();
}

void CDiffFrame::OnUpdateAllowDifferentNames(CCmdUI* cmdUI)
{
    if (!m_pDoc)
        return;
    const DWORD value = static_cast<DWORD>(CompareOption(&CAppSettings::ViewAllowDiffName, 2));
    cmdUI->Enable(m_pDoc->GetCompareMode() != COMPARE_MODE_WHOLE_FILE_TEXT);
    cmdUI->SetCheck((value & AllowDiffNameBit(cmdUI->m_nID)) != 0);
}

void CDiffFrame::OnWordByWord()
{
    if (CAppSettings* s = Settings())
        s->GeneralMinWordCoef = static_cast<DWORD>(ToggledWordCoef(static_cast<int>(s->GeneralMinWordCoef), true));
    // The setting is already stored at this point, so it stays changed even if the user declines
    // the reopen because of unsaved edits.
    OnRefresh();
}

void CDiffFrame::OnCharByChar()
{
    if (CAppSettings* s = Settings())
        s->GeneralMinWordCoef = static_cast<DWORD>(ToggledWordCoef(static_cast<int>(s->GeneralMinWordCoef), false));
    OnRefresh();
}

void CDiffFrame::OnUpdateWordCompare(CCmdUI* cmdUI)
{
    const DWORD coef = CompareOption(&CAppSettings::GeneralMinWordCoef, 62);
    // Only the exact values 100 and 0 set a check mark; with 62 neither item is checked.
    cmdUI->SetCheck(cmdUI->m_nID == ID_COMPARE_WORD_BY_WORD ? coef == 100 : coef == 0);
}

void CDiffFrame::OnIgnoreOptions()
{
    CIgnoreOptionDlg dialog(true, this);
    if (dialog.DoModal() == IDOK)
        OnRefresh();
}

void CDiffFrame::OnTodo() { dyvex::AppMessageBox(L"Todo", MB_OK); }
