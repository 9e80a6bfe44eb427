// The Replace mode of the find dialog: the walk over the matches of the current view,
// in the whole file or within the block the selection gave, with Find Next, Replace and
// Replace All.
#include <algorithm>

#include "platform/base/UiHooks.h"
#include "settings/AppServices.h"
#include "settings/AppSettings.h"
#include "text/ui/DlgFindText.h"
#include "text/ui/TextSearch.h"
#include "text/ui/VxEditView.h"

bool CDlgFindText::PrepareReplace()
{
    if (m_strFind.IsEmpty() || !m_pFrame)
        return false;
    CVxEditView* target = m_pFrame->GetActiveEditView();
    if (!target)
        target = m_pFrame->IsTwoWayFrame() ? m_pFrame->GetCompareView(0) : nullptr;
    if (!target)
        return false;
    if (target != m_pTarget)
        m_bMatchWaiting = false;
    m_pTarget = target;

    CPoint selStart;
    CPoint selEnd;
    target->GetSelection(selStart, selEnd);
    // A waiting match is the selection the walk made itself: the block the user chose
    // stays. Any other selection starts a new walk over it.
    if (m_bMatchWaiting && (selStart != m_ptMatch || selEnd != CPoint(m_ptMatch.x + m_nMatchLength, m_ptMatch.y)))
        m_bMatchWaiting = false;
    if (!m_bMatchWaiting) {
        m_bHasBlock = selStart != selEnd;
        if (m_bHasBlock) {
            m_ptBlockStart = selStart;
            m_ptBlockEnd = selEnd;
            m_ptSearchStart = selStart;
        } else {
            m_ptSearchStart = target->GetCursorPos();
        }
    }
    if (m_nRadio == kScopeSelection && !m_bHasBlock) {
        dyvex::AppMessageBox(L"Don't have any selection, please select text or search in whole file.", MB_OK);
        return false;
    }

    if (CAppSettings* s = GetAppSettings()) {
        if (s->PromoteFindText(m_strFind)) {
            FillCombo(m_findBox, s->m_FindHistory);
            m_findBox.GetWindowText(m_strFind);
        }
        if (s->PromoteReplaceText(m_strReplace)) {
            FillCombo(m_replaceBox, s->m_ReplaceHistory);
            m_replaceBox.GetWindowText(m_strReplace);
        }
    }
    return true;
}

bool CDlgFindText::FindInScope(bool showMessage)
{
    const int flags = Flags(false);
    CVxEditView* target = m_pTarget;
    CPoint found;
    int length = 0;
    bool hit = false;
    if (target) {
        // The block the walk started with, not the live selection: each replacement
        // collapses the selection, and the walk goes on within the block.
        if (m_nRadio == kScopeSelection)
            hit = m_bHasBlock &&
                  target->FindTextInBlock(m_strFind, m_ptCurrent, m_ptBlockStart, m_ptBlockEnd, flags, false, found,
                                          length);
        else
            hit = target->FindText(m_strFind, m_ptCurrent, flags, false, found, length);
    }
    if (hit) {
        target->SelectFoundText(found, length, true);
        m_ptCurrent = found;
        m_ptMatch = found;
        m_nMatchLength = length;
        m_bMatchWaiting = true;
        // The frame's caret panes follow the match, as for the Find tab.
        if (m_pFrame)
            m_pFrame->OnTextFound(target);
        return true;
    }
    if (showMessage)
        ShowNotFound();
    m_ptSearchStart = m_nRadio == kScopeSelection ? m_ptBlockStart : CPoint(0, 0);
    m_bMatchWaiting = false;
    return false;
}

void CDlgFindText::OnReplaceFindNext()
{
    if (!SaveOptions() || !PrepareReplace())
        return;
    if (m_bMatchWaiting)
        m_ptCurrent.x += 1;
    else
        m_ptCurrent = m_ptSearchStart;
    FindInScope(true);
}

bool CDlgFindText::ReplaceCurrent()
{
    CVxEditView* target = m_pTarget;
    // A view that may not be edited is left as it is: the replacement counts as refused.
    const bool replaced = target && target->IsEditable() && target->ReplaceSelection(m_strReplace);
    if (!replaced) {
        // Past the match, so that a walk over refused matches still ends.
        m_ptCurrent.x += std::max(m_nMatchLength, 1);
        m_bMatchWaiting = false;
        return false;
    }
    const int delta = m_strReplace.GetLength() - m_nMatchLength;
    if (m_bHasBlock) {
        if (m_ptBlockStart.y == m_ptCurrent.y && m_ptBlockStart.x > m_ptCurrent.x)
            m_ptBlockStart.x += delta;
        if (m_ptBlockEnd.y == m_ptCurrent.y && m_ptBlockEnd.x > m_ptCurrent.x)
            m_ptBlockEnd.x += delta;
    }
    m_ptCurrent.x += m_strReplace.GetLength();
    m_bMatchWaiting = false;
    return true;
}

void CDlgFindText::OnReplace()
{
    if (!SaveOptions() || !PrepareReplace())
        return;
    if (!m_bMatchWaiting) {
        m_ptCurrent = m_ptSearchStart;
        if (!FindInScope(true))
            return;
    }
    const bool replaced = ReplaceCurrent();
    // Without a match after it the caret stays behind the replacement: the frame hears of
    // that place all the same.
    if (!FindInScope(false) && replaced && m_pFrame && m_pTarget)
        m_pFrame->OnTextFound(m_pTarget);
}

void CDlgFindText::ReplaceAll()
{
    if (!m_bMatchWaiting) {
        m_ptCurrent = CPoint(0, 0);
        if (!FindInScope(true))
            return;
    }
    int count = 0;
    {
        // The run may take a while on a large file: the hourglass until the count is
        // told. Each match scrolls the view to it; the views paint once, after the run.
        CWaitCursor wait;
        CVxTextView::CDeferScrollPaint deferPaint;
        while (m_bMatchWaiting) {
            if (ReplaceCurrent())
                ++count;
            FindInScope(false);
        }
    }
    if (count > 0 && m_pFrame && m_pTarget)
        m_pFrame->OnTextFound(m_pTarget);
    if (count > 0) {
        CString message;
        message.Format(L"Replaced \"%s\" with \"%s\", Count %d", m_strFind.GetString(), m_strReplace.GetString(),
                       count);
        dyvex::AppMessageBox(message, MB_OK | MB_ICONINFORMATION);
    }
}
