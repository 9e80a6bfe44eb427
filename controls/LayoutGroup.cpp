/*
 * Ties computed layouts to real windows: Init builds the item trees and looks up the control
 * handles, and RecalcLayout turns each container's client area into window moves. m_groups and
 * m_containers run in parallel, so an index must mean the same group in both; Init fills them and
 * DeleteGroups clears them together. The arithmetic is left to ComputeLayoutPass, which sees live
 * windows only through the lookup handed to it. Handles are cached in the items and looked up
 * again once they are stale, so a control may appear after Init.
 */
#include "controls/LayoutGroup.h"

#include "platform/ui/core/WindowExtras.h"
#include "platform/ui/core/Wnd.h"

CLayoutGroup::CLayoutGroup() = default;

CLayoutGroup::~CLayoutGroup() { DeleteGroups(); }

int CLayoutGroup::Init(CWnd* const* containers, const TLayoutGroupHeader* headers, int groupCount,
                       const TLayoutRow* rows, int rowCount)
{
    // Clearing comes before the argument check, so a call with bad arguments returns 0 and leaves
    // no earlier groups either.
    DeleteGroups();
    if (groupCount <= 0 || containers == nullptr || headers == nullptr || rows == nullptr)
        return 0;
    m_groups = BuildLayoutGroups(headers, groupCount, rows, rowCount);
    // A null container still gets an entry, to keep the indexes aligned; LayoutGroup skips it.
    for (int g = 0; g < groupCount; ++g)
        m_containers.push_back(containers[g] ? containers[g]->GetSafeHwnd() : nullptr);
    for (std::size_t g = 0; g < m_groups.size(); ++g)
        AttachWindows(g, m_groups[g]->items);
    return static_cast<int>(m_groups.size());
}

void CLayoutGroup::AttachWindows(std::size_t index, std::vector<std::unique_ptr<TLayoutItem>>& items)
{
    for (auto& item : items) {
        if (item->IsControl())
            item->window = ::GetDlgItem(m_containers[index], item->row.controlId);
        AttachWindows(index, item->children);
    }
}

void CLayoutGroup::RecalcLayout()
{
    for (std::size_t g = 0; g < m_groups.size(); ++g)
        LayoutGroup(g);
}

void CLayoutGroup::LayoutGroup(std::size_t index)
{
    const HWND container = m_containers[index];
    if (!::IsWindow(container))
        return;
    TLayoutGroup& group = *m_groups[index];
    CWnd* wnd = CWnd::FromHandle(container);
    CRect client;
    wnd->GetClientRect(&client);
    // Window rectangles come in screen coordinates; the pass works in the container's client
    // coordinates, so the lookup converts them.
    const LayoutControlLookup lookup = [wnd](int controlId) -> std::optional<CRect> {
        CWnd* child = wnd->GetDlgItem(controlId);
        if (child == nullptr)
            return std::nullopt;
        CRect r;
        child->GetWindowRect(&r);
        wnd->ScreenToClient(&r);
        return r;
    };
    const std::vector<TLayoutPlacement> placements = ComputeLayoutPass(group, client, lookup);
    if (placements.empty())
        return;

    // A window may have been created or destroyed since Init: look again, and leave
    // out what is missing, since one dead window would drop the whole batch.
    std::vector<const TLayoutPlacement*> moves;
    for (const TLayoutPlacement& p : placements) {
        if (!::IsWindow(p.item->window))
            p.item->window = ::GetDlgItem(container, p.item->row.controlId);
        if (p.item->window != nullptr)
            moves.push_back(&p);
    }
    if (!group.deferred) {
        for (const TLayoutPlacement* p : moves)
            CWnd::FromHandle(p->item->window)->MoveWindow(&p->rect, TRUE);
        return;
    }
    // The row count is only the starting capacity, so fewer moves are fine.
    HDWP batch = ::BeginDeferWindowPos(group.CountControlRows());
    for (const TLayoutPlacement* p : moves) {
        if (batch == nullptr)
            break;
        // The call may return a different handle, or null on failure; after a null the batch must
        // be neither extended nor ended.
        batch = ::DeferWindowPos(batch, p->item->window, nullptr, p->rect.left, p->rect.top, p->rect.Width(),
                                 p->rect.Height(), SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOREDRAW);
    }
    if (batch != nullptr)
        ::EndDeferWindowPos(batch);
}

void CLayoutGroup::ReplaceControlId(int oldId, int newId)
{
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        const HWND container = m_containers[g];
        ReplaceLayoutControlId(*m_groups[g], oldId, newId,
                               [container](TLayoutItem& item) { item.window = ::GetDlgItem(container, item.row.controlId); });
    }
}

TLayoutItem* CLayoutGroup::FindItem(int itemId) const { return FindLayoutItem(m_groups, itemId); }

void CLayoutGroup::SetDeferredPositioning(int deferred)
{
    for (auto& group : m_groups)
        group->deferred = deferred != 0;
}

void CLayoutGroup::DeleteGroups()
{
    m_groups.clear();
    m_containers.clear();
}
