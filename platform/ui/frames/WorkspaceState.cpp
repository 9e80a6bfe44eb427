// The workspace: what a main frame's layout was when it closed, kept under the
// application's "Workspace" section so that cleaning the workspace touches nothing else.
#include <cstdio>

#include "platform/base/StringFormat.h"
#include "platform/ui/frames/DockablePane.h"
#include "platform/ui/frames/MDIFrameWnd.h"
#include "platform/ui/frames/WinAppEx.h"

namespace {

CString SectionOf(const CWinAppEx& app, LPCTSTR lpszSectionName)
{
    return (lpszSectionName && *lpszSectionName) ? CString(lpszSectionName) : app.GetRegistryBase();
}

CString PaneKey(const CString& section, UINT id)
{
    CString key;
    key.Format(L"%s\\Pane-%u", section.GetString(), id);
    return key;
}

CString BarKey(const CString& section, UINT id)
{
    CString key;
    key.Format(L"%s\\Bar-%u", section.GetString(), id);
    return key;
}

}  // namespace

BOOL CWinAppEx::LoadState(CWnd* pFrame, LPCTSTR lpszSectionName)
{
    auto* frame = dynamic_cast<CMDIFrameWndEx*>(pFrame);
    if (frame == nullptr)
        return TRUE;
    return frame->GetDockingManager()->LoadState(SectionOf(*this, lpszSectionName));
}

BOOL CWinAppEx::SaveState(CWnd* pFrame, LPCTSTR lpszSectionName)
{
    auto* frame = dynamic_cast<CMDIFrameWndEx*>(pFrame);
    if (frame == nullptr)
        return TRUE;
    return frame->GetDockingManager()->SaveState(SectionOf(*this, lpszSectionName));
}

BOOL CDockingManager::SaveState(LPCTSTR lpszSection)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr || m_pFrame == nullptr || !::IsWindow(m_pFrame->m_hWnd))
        return FALSE;
    const CString section(lpszSection);
    BOOL ok = TRUE;
    for (CDockablePane* pane : m_panes) {
        if (!::IsWindow(pane->m_hWnd))
            continue;
        const CString key = PaneKey(section, static_cast<UINT>(pane->GetDlgCtrlID()));
        CRect floatRect = pane->m_rectFloat;
        if (pane->m_bFloating) {
            if (CWnd* top = pane->GetParent())
                top->GetWindowRect(&floatRect);
        }
        ok &= app->WriteProfileInt(key, L"Alignment", static_cast<int>(pane->GetCurrentAlignment()));
        ok &= app->WriteProfileInt(key, L"Shown", pane->m_bShown ? 1 : 0);
        ok &= app->WriteProfileInt(key, L"AutoHide", pane->m_bAutoHide ? 1 : 0);
        ok &= app->WriteProfileInt(key, L"Floating", pane->m_bFloating ? 1 : 0);
        ok &= app->WriteProfileInt(key, L"DockWidth", pane->m_sizeDock.cx);
        ok &= app->WriteProfileInt(key, L"DockHeight", pane->m_sizeDock.cy);
        CString rect;
        rect.Format(L"%d,%d,%d,%d", floatRect.left, floatRect.top, floatRect.right, floatRect.bottom);
        ok &= app->WriteProfileString(key, L"FloatRect", rect);
    }
    // The frame's own bars (toolbars; not the menu bar, which is always there).
    for (HWND h = GetWindow(m_pFrame->m_hWnd, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(h));
        if (bar == nullptr || bar->GetDlgCtrlID() == AFX_IDW_MENUBAR)
            continue;
        ok &= app->WriteProfileInt(BarKey(section, static_cast<UINT>(bar->GetDlgCtrlID())), L"Visible",
                                   (bar->GetStyle() & WS_VISIBLE) ? 1 : 0);
    }
    return ok;
}

BOOL CDockingManager::LoadState(LPCTSTR lpszSection)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr || m_pFrame == nullptr || !::IsWindow(m_pFrame->m_hWnd))
        return FALSE;
    const CString section(lpszSection);
    // A copy: restoring moves panes between the manager's lists.
    const std::vector<CDockablePane*> panes = m_panes;
    for (CDockablePane* pane : panes) {
        if (!::IsWindow(pane->m_hWnd))
            continue;
        const CString key = PaneKey(section, static_cast<UINT>(pane->GetDlgCtrlID()));
        const int missing = -1;
        const int alignment = static_cast<int>(app->GetProfileInt(key, L"Alignment", missing));
        if (alignment == missing)
            continue;  // never saved: the pane keeps the place its frame gave it
        const bool shown = app->GetProfileInt(key, L"Shown", 1) != 0;
        const bool autoHide = app->GetProfileInt(key, L"AutoHide", 0) != 0;
        const bool floating = app->GetProfileInt(key, L"Floating", 0) != 0;
        const int cx = static_cast<int>(app->GetProfileInt(key, L"DockWidth", pane->m_sizeDock.cx));
        const int cy = static_cast<int>(app->GetProfileInt(key, L"DockHeight", pane->m_sizeDock.cy));
        if (cx >= 0 && cy >= 0)
            pane->m_sizeDock = CSize(cx, cy);
        CRect floatRect;
        const CString rect = app->GetProfileString(key, L"FloatRect", L"");
        if (std::swscanf(rect.GetString(), L"%d,%d,%d,%d", &floatRect.left, &floatRect.top, &floatRect.right,
                         &floatRect.bottom) == 4 &&
            floatRect.Width() > 0 && floatRect.Height() > 0)
            pane->m_rectFloat = floatRect;
        const DWORD edge = static_cast<DWORD>(alignment) & CBRS_ALIGN_ANY;
        if (autoHide && (pane->m_dwControlBarStyle & AFX_CBRS_AUTOHIDE)) {
            // Back on its side bar, slid in.
            pane->SetAutoHideMode(TRUE, edge ? edge : pane->GetCurrentAlignment());
            continue;
        }
        if (floating && (pane->m_dwControlBarStyle & AFX_CBRS_FLOAT)) {
            if (!pane->IsFloating())
                pane->FloatPane(pane->m_rectFloat, 0, shown);
        } else {
            pane->DockToFrameWindow(edge ? edge : pane->GetCurrentAlignment());
        }
        pane->ShowPane(shown ? TRUE : FALSE, FALSE, FALSE);
    }
    for (HWND h = GetWindow(m_pFrame->m_hWnd, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(h));
        if (bar == nullptr || bar->GetDlgCtrlID() == AFX_IDW_MENUBAR)
            continue;
        const int visible = static_cast<int>(
            app->GetProfileInt(BarKey(section, static_cast<UINT>(bar->GetDlgCtrlID())), L"Visible", -1));
        if (visible >= 0)
            bar->ShowWindow(visible ? SW_SHOWNA : SW_HIDE);
    }
    Relayout();
    return TRUE;
}
