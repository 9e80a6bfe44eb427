// CLayoutGroup: positions the child windows of one or more containers from the layout
// tables (LayoutGroupTable.h). The owner calls Init once its controls exist and
// RecalcLayout after every size change; each pass computes every rectangle first and
// then moves the group's windows in one deferred batch without redrawing, so a live
// resize does not flicker. A row whose window does not exist is computed like any
// other but moves nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "controls/LayoutGroupTable.h"

class CWnd;

class CLayoutGroup {
public:
    CLayoutGroup();
    virtual ~CLayoutGroup();
    CLayoutGroup(const CLayoutGroup&) = delete;
    CLayoutGroup& operator=(const CLayoutGroup&) = delete;

    // One container and one header per group; the rows of all groups in one table.
    // Replaces every group built before; returns the number of groups built.
    virtual int Init(CWnd* const* containers, const TLayoutGroupHeader* headers, int groupCount,
                     const TLayoutRow* rows, int rowCount);
    template <std::size_t N>
    int Init(CWnd* const* containers, const TLayoutGroupHeader* headers, int groupCount, const TLayoutRow (&rows)[N])
    {
        return Init(containers, headers, groupCount, rows, static_cast<int>(N));
    }

    void RecalcLayout();
    // Rewrites one control id into another in every item; the owner lays out after.
    void ReplaceControlId(int oldId, int newId);
    // The first item with this item id, or null; its row may be changed before the
    // next RecalcLayout.
    TLayoutItem* FindItem(int itemId) const;
    // 0: every window is moved at once and repainted.
    void SetDeferredPositioning(int deferred);
    void DeleteGroups();

    const std::vector<std::unique_ptr<TLayoutGroup>>& GetGroups() const { return m_groups; }

private:
    void LayoutGroup(std::size_t index);
    void AttachWindows(std::size_t index, std::vector<std::unique_ptr<TLayoutItem>>& items);

    std::vector<std::unique_ptr<TLayoutGroup>> m_groups;
    std::vector<HWND> m_containers;  // per group
};
