/*
 * Turns typed characters and edit commands into changes of the text buffer. Handlers work out a
 * range in screen coordinates, open an undo group, call Insert or Delete, and then flush the group
 * on success or discard it when the buffer refuses. InsertAtCaret serves typing, Enter, Tab and
 * paste; DeleteInGroup serves Delete and Backspace. Screen lines may be gap lines without a text
 * line behind them, so handlers that join or indent lines check for them.
 */
#include "text/ui/VxEditView.h"

#include <algorithm>

#include "platform/base/WideCrt.h"
#include "platform/ui/core/Wnd.h"
#include "settings/ui/ClipboardHelpers.h"

IMPLEMENT_DYNCREATE(CVxEditView, CVxTextView)

namespace {
enum : UINT {
    kCmdDelete = 32793,
    kCmdBackspace = 32794,
    kCmdTab = 32796,
    kCmdUntab = 32797,
    kCmdSelectLine = 32920,
    kCmdCut = 57635,
    kCmdPaste = 57637,
    kCmdUndo = 57643,
    kCmdRedo = 57644,
};

// The high bit of the key state means held down; the low bit is only the toggle state.
bool KeyIsDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }
} // namespace

BEGIN_MESSAGE_MAP(CVxEditView, CVxTextView)
ON_WM_CHAR()
ON_COMMAND(kCmdDelete, &CVxEditView::OnEditDelete)
ON_COMMAND(kCmdBackspace, &CVxEditView::OnEditBackspace)
ON_COMMAND(kCmdTab, &CVxEditView::OnEditTab)
ON_COMMAND(kCmdUntab, &CVxEditView::OnEditUntab)
ON_COMMAND(kCmdCut, &CVxEditView::OnEditCut)
ON_COMMAND(kCmdPaste, &CVxEditView::OnEditPaste)
ON_COMMAND(kCmdUndo, &CVxEditView::OnEditUndo)
ON_COMMAND(kCmdRedo, &CVxEditView::OnEditRedo)
ON_UPDATE_COMMAND_UI(kCmdUndo, &CVxEditView::OnUpdateEditUndo)
ON_UPDATE_COMMAND_UI(kCmdRedo, &CVxEditView::OnUpdateEditRedo)
END_MESSAGE_MAP()

CVxEditView::CVxEditView() = default;

void CVxEditView::ResetDisplayState(bool keepCaret, bool recalc) { CVxTextView::ResetDisplayState(keepCaret, recalc); }

void CVxEditView::OnBufferChanged(ITextBufferView* source, const CUpdateContext* context, DWORD flags, CPoint point,
                                  int line)
{
    CVxTextView::OnBufferChanged(source, context, flags, point, line);
}

bool CVxEditView::IsEditable()
{
    return GetBuffer() && !GetBuffer()->IsBinary();
}

bool CVxEditView::CanEdit() { return GetBuffer() && IsEditable(); }

void CVxEditView::MoveCaret(CPoint point) { MoveCursorTo(point, true, true, true, false); }

// Only a copy is clamped; the view's own caret stays put until MoveCaret is called.
CPoint CVxEditView::ClampedCaret()
{
    CPoint caret = GetCursorPos();
    ClampTextPoint(caret);
    return caret;
}

// A screen line that maps to no text line is a gap. The buffer is used directly, so callers
// establish first that there is one.
bool CVxEditView::IsGapLine(int line) const
{
    return GetBuffer()->ScreenLineToTextLine(line) < 0;
}

bool CVxEditView::Insert(CPoint at, LPCWSTR text, CPoint& end)
{
    return GetBuffer()->InsertText(at, text, end, TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes);
}

bool CVxEditView::Delete(CPoint start, CPoint end)
{
    return GetBuffer()->DeleteText(start, end, TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes);
}

// Opens no undo group itself: the caller has one open, so that the deletion and the insertion
// after it share a group.
bool CVxEditView::DeleteSelectedText()
{
    if (!HasSelection() || !GetBuffer())
        return false;
    UpdateOrderedSelection();
    // The ends are copied before the caret moves, so the deletion does not depend on what moving
    // it does to these members.
    const CPoint start = m_ptOrderedStart;
    const CPoint end = m_ptOrderedEnd;
    MoveCaret(start);
    // A refused deletion must stop the caller: inserting after it would duplicate text.
    return Delete(start, end);
}

// Replaces the selection, or inserts at the caret when there is none, within one undo group. On
// success end is the position after the new text and the caret stands there; false means the
// buffer refused one of the two parts.
bool CVxEditView::InsertAtCaret(int action, bool merge, LPCWSTR text, CPoint& end)
{
    CBaseTextBuffer* b = GetBuffer();
    b->BeginUndoGroup(action, merge);
    if (HasSelection() && !DeleteSelectedText()) {
        b->DiscardUndoGroup();
        return false;
    }
    // The caret is read only now because deleting a selection has moved it to the start of the
    // removed text.
    if (!Insert(ClampedCaret(), text, end)) {
        b->DiscardUndoGroup();
        return false;
    }
    b->FlushUndoGroup();
    MoveCaret(end);
    return true;
}

// ---- Typing ---------------------------------------------------------------------------

void CVxEditView::OnChar(UINT ch, UINT repeat, UINT flags)
{
    CWnd::OnChar(ch, repeat, flags);
    // Typing is ignored while a mouse button is held, so text does not change in the middle of a
    // drag.
    if (KeyIsDown(VK_LBUTTON) || KeyIsDown(VK_RBUTTON))
        return;
    if (ch == L'\t') {
        // Ctrl+Tab changes no text here, but still returns so that it is not taken for a typed
        // character.
        if (!KeyIsDown(VK_CONTROL)) {
            if (KeyIsDown(VK_SHIFT))
                OnEditUntab();
            else
                OnEditTab();
        }
        return;
    }
    if (ch == L'\r') {
        if (CanEdit())
            OnEnter();
        return;
    }
    // Codes below 32 are control characters, such as 8 for Backspace or 3 for Ctrl+C, and must not
    // end up in the text.
    if (ch >= 32 && CanEdit())
        OnTypedChar(static_cast<wchar_t>(ch));
}

void CVxEditView::OnEnter()
{
    CBaseTextBuffer* b = GetBuffer();
    // Ends the typing run, so the first character on the new line opens an undo group of its own.
    m_bTypingRun = false;
    // Finds the line whose indentation is copied: the caret's line or, from a gap, the nearest
    // line above with text. It is fixed before the insertion moves the caret.
    int reference = ClampedCaret().y;
    while (reference >= 0 && IsGapLine(reference))
        --reference;

    // A lone CR is no line break inside a line, so a buffer kept with CR line ends
    // still gets LF here; saving writes its own style.
    const LPCWSTR lineEnd = b->GetLineEndStyle() == kLineEndDos ? L"\r\n" : L"\n";
    CPoint end;
    if (!InsertAtCaret(kUndoEnter, false, lineEnd, end))
        return;

    if (reference <= 0)
        return;
    // Read after the line end went in, so a caret inside the indentation counts only the blanks
    // left of it. With four blanks and the caret after the second, two are copied and the new line
    // has four again.
    const wchar_t* chars = GetLineChars(reference);
    const int length = GetLineLength(reference);
    int count = 0;
    while (chars && count < length && dyvex::iswspace(static_cast<wint_t>(chars[count])))
        ++count;
    if (count == 0)
        return;
    const CString indent(chars, count);
    InsertAtCaret(kUndoTyping, false, indent.GetString(), end);
}

// Typing "ab cd" from a fresh run makes two undo groups, "ab" and " cd".
void CVxEditView::OnTypedChar(wchar_t ch)
{
    // A word typed after a space joins the space's group; a space starts a new one.
    const bool merge = m_bTypingRun && ch != L' ';
    m_bTypingRun = true;
    const wchar_t text[2] = {ch, 0};
    CPoint end;
    if (InsertAtCaret(kUndoTyping, merge, text, end))
        ChangeSelection(end, end);
}

// ---- Delete and Backspace -------------------------------------------------------------

void CVxEditView::OnEditDelete()
{
    // When another window has the focus, the frame is offered the command first; if it takes it,
    // the text here stays unchanged. Backspace does the same.
    if (CWnd::GetFocus() != this && ForwardToFrame(kCmdDelete))
        return;
    if (HasSelection()) {
        DeleteSelection();
        return;
    }
    if (!CanEdit())
        return;
    CBaseTextBuffer* b = GetBuffer();
    const CPoint p = ClampedCaret();
    const int textLine = b->ScreenLineToTextLine(p.y);
    if (textLine < 0)
        return;
    CPoint end(p.x + 1, p.y);
    if (p.x >= GetLineLength(p.y)) {
        // Nothing follows the last screen line or the last text line, so there is no line to join.
        if (p.y >= GetLineCount() - 1 || textLine >= b->GetTextLineCount() - 1)
            return;
        // Gap lines between are passed over: the two text lines join.
        end = CPoint(0, b->TextLineToScreenLine(textLine + 1));
        // The next text line has to lie below the caret, or the range would be empty or reversed.
        if (end.y <= p.y)
            return;
    }
    MoveCaret(p);
    DeleteInGroup(kUndoDelete, p, end);
}

// Deletes the range as one undo step. The caret and the frame's scroll position change only after
// the buffer has accepted it; on false the caller puts back any caret it moved beforehand.
bool CVxEditView::DeleteInGroup(int action, CPoint start, CPoint end)
{
    CBaseTextBuffer* b = GetBuffer();
    b->BeginUndoGroup(action, false);
    if (!Delete(start, end)) {
        b->DiscardUndoGroup();
        return false;
    }
    b->FlushUndoGroup();
    MoveCaret(start);
    SyncFrameHorzScroll();
    return true;
}

void CVxEditView::DeleteSelection()
{
    if (!CanEdit())
        return;
    UpdateOrderedSelection();
    CPoint start = m_ptOrderedStart;
    CPoint end = m_ptOrderedEnd;
    // An empty selection falls back to the character after the caret, or to the line break at the
    // end of a line. At the end of the last line nothing happens.
    if (start == end) {
        start = ClampedCaret();
        if (start.x < GetLineLength(start.y))
            end = CPoint(start.x + 1, start.y);
        else if (start.y < GetLineCount() - 1)
            end = CPoint(0, start.y + 1);
        else
            return;
    }
    DeleteInGroup(kUndoDelete, start, end);
}

void CVxEditView::OnEditBackspace()
{
    if (CWnd::GetFocus() != this && ForwardToFrame(kCmdBackspace))
        return;
    if (HasSelection()) {
        DeleteSelection();
        return;
    }
    if (!CanEdit())
        return;
    const CPoint p = ClampedCaret();
    CPoint start;
    if (p.x > 0)
        start = CPoint(p.x - 1, p.y);
    else if (p.y == 0 || IsGapLine(p.y))
        return;
    else
        start = CPoint(GetLineLength(p.y - 1), p.y - 1);
    // The caret moves back before the character goes, and returns to its old place when the
    // deletion is refused.
    MoveCaret(start);
    if (!DeleteInGroup(kUndoBackspace, start, p))
        MoveCaret(p);
}

// ---- Tab and Shift+Tab ----------------------------------------------------------------

bool CVxEditView::GetLineSelection(int& first, int& last, CPoint& start, CPoint& movedEnd)
{
    // Returns false for a selection within one line, which tells Tab and Shift+Tab to work at the
    // caret; first, last and movedEnd are then not set.
    UpdateOrderedSelection();
    start = m_ptOrderedStart;
    const CPoint end = m_ptOrderedEnd;
    if (start.y == end.y)
        return false;
    first = start.y;
    last = end.x == 0 ? end.y - 1 : end.y;
    movedEnd = end;
    if (end.x != 0)
        movedEnd = end.y >= GetLineCount() - 1 ? CPoint(GetLineLength(end.y), end.y) : CPoint(0, end.y + 1);
    return true;
}

void CVxEditView::OnEditTab()
{
    if (!CanEdit())
        return;
    CBaseTextBuffer* b = GetBuffer();
    int first = 0, last = 0;
    CPoint start, movedEnd;
    if (!GetLineSelection(first, last, start, movedEnd)) {
        CPoint end;
        if (InsertAtCaret(kUndoTab, false, L"\t", end))
            SyncFrameHorzScroll();
        return;
    }
    const CPoint caret = GetCursorPos();
    b->BeginUndoGroup(kUndoTabLines, false);
    // Holds back the scroll bar recalculation during the loop, so it runs once afterwards instead
    // of once per line. Each way out has to clear the flag again.
    m_bSuppressHorzRecalc = 1;
    for (int line = first; line <= last; ++line) {
        // A gap line has no text on this side; indenting it would invent a line.
        if (IsGapLine(line))
            continue;
        CPoint end;
        if (!Insert(CPoint(0, line), L"\t", end)) {
            m_bSuppressHorzRecalc = 0;
            b->DiscardUndoGroup();
            return;
        }
    }
    m_bSuppressHorzRecalc = 0;
    RecalcHorzScrollBar(false);
    b->FlushUndoGroup();
    SetAnchor(start);
    SetSelection(start, movedEnd);
    CPoint moved(caret.x + 1, caret.y);
    SetCursorPos(moved);
    EnsurePointVisible(moved, false);
    SyncFrameHorzScroll();
}

void CVxEditView::OnEditUntab()
{
    if (!CanEdit())
        return;
    CBaseTextBuffer* b = GetBuffer();
    // The tab size is a divisor further down, so it is kept at 1 or more.
    const int tabSize = std::max(1, GetTabSize());
    int first = 0, last = 0;
    CPoint start, movedEnd;
    if (GetLineSelection(first, last, start, movedEnd)) {
        const CPoint caret = GetCursorPos();
        b->BeginUndoGroup(kUndoUntab, false);
        m_bSuppressHorzRecalc = 1;
        bool changed = false;
        for (int line = first; line <= last; ++line) {
            const wchar_t* chars = GetLineChars(line);
            const int length = GetLineLength(line);
            // Counts what one step of indentation removes: leading spaces up to the tab size, or a
            // tab with the spaces before it. With tab size 4, six spaces lose four, and two spaces
            // followed by a tab lose all three characters.
            int run = 0;
            while (chars && run < length) {
                if (chars[run] == L'\t') {
                    ++run;
                    break;
                }
                if (chars[run] != L' ' || run >= tabSize)
                    break;
                ++run;
            }
            if (run == 0)
                continue;
            if (!Delete(CPoint(0, line), CPoint(run, line))) {
                m_bSuppressHorzRecalc = 0;
                b->DiscardUndoGroup();
                return;
            }
            changed = true;
        }
        m_bSuppressHorzRecalc = 0;
        // No line had indentation to lose, so the group is dropped rather than left as an empty
        // undo step, and the selection stays as it is.
        if (!changed) {
            b->DiscardUndoGroup();
            return;
        }
        RecalcHorzScrollBar(false);
        b->FlushUndoGroup();
        SetAnchor(start);
        SetSelection(start, movedEnd);
        CPoint moved(std::max(0, caret.x - 1), caret.y);
        SetCursorPos(moved);
        EnsurePointVisible(moved, false);
        SyncFrameHorzScroll();
        return;
    }

    // Caret mode: back to the previous tab stop, whatever characters lie before it.
    const CPoint p = ClampedCaret();
    const int column = CharPosToColumn(p.y, p.x);
    if (column <= 0)
        return;
    // With tab size 4, column 6 goes back to 4, and column 8, already on a stop, also goes back to
    // 4.
    const int target = column % tabSize == 0 ? column - tabSize : column - column % tabSize;
    const wchar_t* chars = GetLineChars(p.y);
    int q = 0;
    int at = 0;
    // Walks from the line start to the first character at or past the target column; q is its
    // index and the deletion runs from there to the caret. For a tab followed by "ab" with tab
    // size 4 and the caret at the end, the target is 4 and q is 1, so "ab" goes.
    while (chars && q < p.x && at < target) {
        at = chars[q] == L'\t' ? (at / tabSize + 1) * tabSize : at + 1;
        ++q;
    }
    if (q == p.x)
        return;
    b->BeginUndoGroup(kUndoUntab, false);
    if (!Delete(CPoint(q, p.y), p)) {
        b->DiscardUndoGroup();
        return;
    }
    b->FlushUndoGroup();
    MoveCaret(CPoint(q, p.y));
    SyncFrameHorzScroll();
}

// ---- Clipboard ------------------------------------------------------------------------

void CVxEditView::OnEditCut()
{
    if (!CanEdit())
        return;
    // SendMessage returns after the command has run, so the selection can be tested again right
    // away.
    if (!HasSelection())
        SendMessage(WM_COMMAND, kCmdSelectLine, 0);
    // Still nothing selected (a gap line): the clipboard keeps what it holds.
    if (!HasSelection())
        return;
    UpdateOrderedSelection();
    const CPoint start = m_ptOrderedStart;
    const CPoint end = m_ptOrderedEnd;
    CString text;
    // The text is fetched and put on the clipboard while it is still in the buffer; after Delete
    // the range would name other text.
    GetTextRange(start, end, text);
    SetClipboardText(text, m_hWnd);
    CBaseTextBuffer* b = GetBuffer();
    b->BeginUndoGroup(kUndoCut, false);
    if (!Delete(start, end)) {
        b->DiscardUndoGroup();
        return;
    }
    b->FlushUndoGroup();
    MoveCaret(start);
}

void CVxEditView::OnEditPaste()
{
    if (!CanEdit())
        return;
    CString text;
    // Without clipboard text the command stops before the selection is touched.
    if (!GetClipboardText(text, m_hWnd))
        return;
    // The text goes to the buffer as it is, with its own line ends.
    CPoint end;
    InsertAtCaret(kUndoPaste, false, text.GetString(), end);
}

// ---- Undo and Redo --------------------------------------------------------------------

void CVxEditView::OnEditUndo()
{
    CBaseTextBuffer* b = GetBuffer();
    CPoint point;
    // The buffer fills in point, so the caret moves only when the undo succeeded. Redo works
    // alike.
    if (b && b->CanUndo() && b->Undo(point))
        MoveCaret(point);
}

void CVxEditView::OnEditRedo()
{
    CBaseTextBuffer* b = GetBuffer();
    CPoint point;
    if (b && b->CanRedo() && b->Redo(point))
        MoveCaret(point);
}

void CVxEditView::OnUpdateEditUndo(CCmdUI* cmdUI) { cmdUI->Enable(GetBuffer() && GetBuffer()->CanUndo()); }

void CVxEditView::OnUpdateEditRedo(CCmdUI* cmdUI) { cmdUI->Enable(GetBuffer() && GetBuffer()->CanRedo()); }

// ---- Find and replace -----------------------------------------------------------------

bool CVxEditView::ReplaceSelection(const CString& text)
{
    CBaseTextBuffer* b = GetBuffer();
    if (!b || !HasSelection())
        return false;
    // Deletion and insertion share one group, so a single undo brings the replaced text back.
    b->BeginUndoGroup(kUndoReplace, false);
    if (!DeleteSelectedText()) {
        b->DiscardUndoGroup();
        return false;
    }
    // The deletion left the caret at the start of the removed text, so at and end together bracket
    // the replacement that is selected below.
    const CPoint at = ClampedCaret();
    CPoint end;
    if (!Insert(at, text.GetString(), end)) {
        b->DiscardUndoGroup();
        return false;
    }
    b->FlushUndoGroup();
    SetAnchor(end);
    SetSelection(at, end);
    MoveCaret(end);
    SyncFrameHorzScroll();
    return true;
}
