// The workspace: what a main frame's layout was when it closed, kept under the
// application's "Workspace" section so that cleaning the workspace touches nothing else.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/base/StringFormat.h"
#include "platform/ui/frames/DockablePane.h"
#include "platform/ui/frames/MDIFrameWnd.h"
#include "platform/ui/frames/WinAppEx.h"

namespace {

// A null or empty name falls back to the application's own section, so both mean "Workspace"
// unless SetRegistryBase changed it.
CString SectionOf(const CWinAppEx& app, LPCTSTR lpszSectionName)
{
    return (lpszSectionName && *lpszSectionName) ? CString(lpszSectionName) : app.GetRegistryBase();
}

// Section "Workspace" and id 100 give "Workspace\Pane-100". The id is the pane's key across runs,
// so changing a control id loses its saved place.
CString PaneKey(const CString& section, UINT id)
{
    CString key;
    key.Format(L"%s\\Pane-%u", section.GetString(), id);
    return key;
}

// The different prefix keeps a bar and a pane with the same id apart.
CString BarKey(const CString& section, UINT id)
{
    CString key;
    key.Format(L"%s\\Bar-%u", section.GetString(), id);
    return key;
}

}  // namespace

BOOL CWinAppEx::LoadState(CWnd* pFrame, LPCTSTR lpszSectionName)
{
    // Another kind of frame has no docking manager to restore, which counts as success.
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
    // A failed write clears the result, but the remaining values are still written.
    BOOL ok = TRUE;
    for (CDockablePane* pane : m_panes) {
        if (!::IsWindow(pane->m_hWnd))
            continue;
        const CString key = PaneKey(section, static_cast<UINT>(pane->GetDlgCtrlID()));
        // A pane that floats now is saved with its parent window's current rectangle, as the user
        // may have moved it; otherwise the last remembered one is kept.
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
    // The frame's own bars: the toolbars' visibility, and where each docked bar lies.
    for (HWND h = GetWindow(m_pFrame->m_hWnd, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        // FromHandlePermanent finds only windows that already have a C++ object, and the cast
        // leaves out the ones that are not control bars.
        auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(h));
        if (bar == nullptr)
            continue;
        const CString key = BarKey(section, static_cast<UINT>(bar->GetDlgCtrlID()));
        // The menu bar is always shown; only its place is kept.
        if (bar->GetDlgCtrlID() != AFX_IDW_MENUBAR)
            ok &= app->WriteProfileInt(key, L"Visible", (bar->GetStyle() & WS_VISIBLE) ? 1 : 0);
        // Where a docked bar lies among the rows of its edge.
        BOOL bottom = FALSE;
        // Row and index start at -1, the value LoadBarRows takes as "no saved place".
        int row = -1;
        int index = -1;
        const bool docked = m_pFrame->GetBarDockPosition(bar, &bottom, &row, &index) != FALSE;
        // 0 is the top edge, 1 the bottom edge and -1 a bar that is not docked.
        ok &= app->WriteProfileInt(key, L"DockEdge", docked ? (bottom ? 1 : 0) : -1);
        ok &= app->WriteProfileInt(key, L"DockRow", row);
        ok &= app->WriteProfileInt(key, L"DockIndex", index);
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
        // SaveState writes an alignment for each pane it saves, so its absence marks a pane
        // without saved state.
        const int missing = -1;
        const int alignment = static_cast<int>(app->GetProfileInt(key, L"Alignment", missing));
        if (alignment == missing)
            continue;  // never saved: the pane keeps the place its frame gave it
        const bool shown = app->GetProfileInt(key, L"Shown", 1) != 0;
        const bool autoHide = app->GetProfileInt(key, L"AutoHide", 0) != 0;
        const bool floating = app->GetProfileInt(key, L"Floating", 0) != 0;
        const int cx = static_cast<int>(app->GetProfileInt(key, L"DockWidth", pane->m_sizeDock.cx));
        const int cy = static_cast<int>(app->GetProfileInt(key, L"DockHeight", pane->m_sizeDock.cy));
        // A negative size is ignored and the pane keeps its own.
        if (cx >= 0 && cy >= 0)
            pane->m_sizeDock = CSize(cx, cy);
        CRect floatRect;
        const CString rect = app->GetProfileString(key, L"FloatRect", L"");
        // The rectangle is taken only if four numbers are read and it has an area. An empty string
        // or "0,0,0,0" leaves m_rectFloat as it was.
        if (std::swscanf(rect.GetString(), L"%d,%d,%d,%d", &floatRect.left, &floatRect.top, &floatRect.right,
                         &floatRect.bottom) == 4 &&
            floatRect.Width() > 0 && floatRect.Height() > 0)
            pane->m_rectFloat = floatRect;
        // Only the edge bits are used. If none is left, the pane's current alignment stands in for
        // them below.
        const DWORD edge = static_cast<DWORD>(alignment) & CBRS_ALIGN_ANY;
        // The pane's present style decides whether the saved mode still applies; a pane that may
        // no longer auto-hide or float is docked instead.
        if (autoHide && (pane->m_dwControlBarStyle & AFX_CBRS_AUTOHIDE)) {
            // Back on its side bar, slid in.
            pane->SetAutoHideMode(TRUE, edge ? edge : pane->GetCurrentAlignment());
            // The ShowPane call below is skipped, so the saved "Shown" value has no part in this
            // case.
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
        // The default of -1 tells a bar that was never saved from one saved as hidden (0); the
        // former keeps its visibility.
        const int visible = static_cast<int>(
            app->GetProfileInt(BarKey(section, static_cast<UINT>(bar->GetDlgCtrlID())), L"Visible", -1));
        if (visible >= 0)
            bar->ShowWindow(visible ? SW_SHOWNA : SW_HIDE);
    }
    // The rows are put back before the single Relayout, which then sees the final panes and bars.
    LoadBarRows(section);
    Relayout();
    return TRUE;
}

void CDockingManager::LoadBarRows(const CString& section)
{
    // The docked bars go back to the rows they were saved in; a bar without a saved
    // place (one the program added since) keeps its row after them.
    CWinApp* app = AfxGetApp();
    struct Place {
        int edge;
        int row;
        int index;
        HWND bar;
    };
    std::vector<Place> saved;
    // Starts with every live bar now docked, by edge (0 top, 1 bottom). Bars with a usable saved
    // place are taken out below.
    std::vector<HWND> unsaved[2];
    for (int edge = 0; edge < 2; ++edge)
        for (const auto& row : m_pFrame->GetDockRows(edge))
            for (HWND h : row)
                if (::IsWindow(h))
                    unsaved[edge].push_back(h);
    for (HWND h = GetWindow(m_pFrame->m_hWnd, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(h));
        if (bar == nullptr)
            continue;
        const CString key = BarKey(section, static_cast<UINT>(bar->GetDlgCtrlID()));
        const int edge = static_cast<int>(app->GetProfileInt(key, L"DockEdge", -1));
        const int row = static_cast<int>(app->GetProfileInt(key, L"DockRow", -1));
        const int index = static_cast<int>(app->GetProfileInt(key, L"DockIndex", -1));
        if (edge < 0 || edge > 1 || row < 0 || index < 0)
            continue;
        // Only a bar that may dock there goes back.
        const DWORD allowed = bar->GetEnabledAlignment();
        // An enabled alignment of 0 sets no limit here.
        if (allowed != 0 && !(allowed & (edge ? CBRS_ALIGN_BOTTOM : CBRS_ALIGN_TOP)))
            continue;
        saved.push_back({edge, row, index, h});
        // Removed from both edges, because the bar may now lie on the other edge than the saved
        // one; left in, it would be placed twice.
        for (auto& list : unsaved)
            list.erase(std::remove(list.begin(), list.end(), h), list.end());
    }
    // Without any saved place the present rows stay untouched.
    if (saved.empty())
        return;
    // Sorting by edge, row and index lets the loop below build rows in one pass. Equal places keep
    // the order of the child windows.
    std::stable_sort(saved.begin(), saved.end(), [](const Place& a, const Place& b) {
        return a.edge != b.edge ? a.edge < b.edge : a.row != b.row ? a.row < b.row : a.index < b.index;
    });
    for (int edge = 0; edge < 2; ++edge) {
        std::vector<std::vector<HWND>> rows;
        int lastRow = -1;
        for (const Place& p : saved) {
            if (p.edge != edge)
                continue;
            // A new row starts whenever the saved number changes, so gaps close: saved rows 0, 2,
            // 2 become two rows, the second with two bars.
            if (rows.empty() || p.row != lastRow)
                rows.emplace_back();
            rows.back().push_back(p.bar);
            lastRow = p.row;
        }
        // Each of these bars gets a row of its own.
        for (HWND h : unsaved[edge])
            rows.push_back({h});
        m_pFrame->SetDockRows(edge, std::move(rows));
        for (const Place& p : saved) {
            if (p.edge != edge)
                continue;
            if (auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(p.bar))) {
                // The old edge bits are cleared first, so the style names exactly the edge the bar
                // was put on.
                const DWORD style = bar->GetBarStyle() & ~static_cast<DWORD>(CBRS_ALIGN_ANY);
                bar->SetBarStyle(style | (edge ? CBRS_ALIGN_BOTTOM : CBRS_ALIGN_TOP));
            }
        }
    }
}
