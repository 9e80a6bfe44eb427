/*
 * Answers focus questions, finds MDI child frames by runtime class and forces a list control's row
 * height. The functions keep no state of their own; each reads the live windows when it is called.
 */
#include "settings/ui/WindowHelpers.h"

#include "platform/ui/core/WinApp.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/frames/MDIFrameWnd.h"
#include "platform/ui/gdi/ImageList.h"
#include "platform/base/UiHooks.h"

bool HasFocus(const CWnd* window)
{
    // Without the handle test, a window not yet created would match when GetFocus returns null
    // because no window of this thread has the focus.
    return window && window->m_hWnd && window->m_hWnd == ::GetFocus();
}

CFrameWnd* FindFrameOfClass(const CRuntimeClass* pClass, BOOL* pbActive, std::vector<CFrameWnd*>* pList)
{
    // Both outputs are reset ahead of the early return, so a failed search leaves no stale results
    // in them.
    if (pbActive)
        *pbActive = FALSE;
    if (pList)
        pList->clear();
    auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (!pClass || !main || !main->GetMDIClient())
        return nullptr;
    CMDIChildWnd* active = main->MDIGetActive();
    const bool activeMatches = active && active->IsKindOf(pClass);
    if (pbActive)
        *pbActive = activeMatches ? TRUE : FALSE;
    if (activeMatches && !pList)
        return active;
    // The MDI client keeps its children most recently active first, which is its z-order.
    CFrameWnd* first = nullptr;
    for (CMDIChildWnd* child : main->GetMDIClient()->GetChildren()) {
        if (!child->IsKindOf(pClass))
            continue;
        if (!first)
            first = child;
        if (!pList)
            break;
        pList->push_back(child);
    }
    return activeMatches ? active : first;
}

void SetListCtrlRowHeight(CListCtrl* pList, int nHeight)
{
    if (pList == nullptr || pList->m_hWnd == nullptr)
        return;
    if (nHeight < 0)
        nHeight = GetSystemMetrics(SM_CYSMICON);
    CImageList sizer;
    if (!sizer.Create(1, nHeight, ILC_COLOR4, 1, 1))
        return;
    CImageList* previous = pList->SetImageList(&sizer, LVSIL_SMALL);
    // Put back before sizer is destroyed, so the control is not left with a dead image list.
    pList->SetImageList(previous, LVSIL_SMALL);
    sizer.DeleteImageList();
}
