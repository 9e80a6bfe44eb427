// The status pass: walks every pair of a paired folder tree, one pair per step, and
// gives both items their state (same, isolated, different), raising their ancestors'.
// It runs in short slices on the user-interface thread (the frame's idle handler), so
// each step touches one pair and moving on costs constant time.
//
// Walk order: a sibling group is visited whole before any member's children; then the
// children groups of its members follow in order, each with its own descendants first.
#pragma once

#include <functional>
#include <vector>

#include "controls/EntityItem.h"
#include "folder/FolderContent.h"
#include "platform/base/String.h"

class CFolderStatusPass {
public:
    // Starts over on the tree under leftRoots (the left side; the right side is reached
    // through the counterparts). The roots give the items' paths.
    void Begin(const CEntityList* leftRoots, const CString& leftRoot, const CString& rightRoot,
               const TFolderCompareOptions& options);
    // Starts at one pair and walks only its subtree (a refreshed pair).
    void BeginAt(CEntityItem* item, const CString& leftRoot, const CString& rightRoot,
                 const TFolderCompareOptions& options);
    // Decides the current pair and moves on; false when nothing is left.
    bool Step();
    // Runs the steps to the end.
    void Run()
    {
        while (Step()) {
        }
    }
    void Stop();
    bool IsRunning() const { return m_current != nullptr; }
    CEntityItem* Current() const { return m_current; }
    int Visited() const { return m_visited; }

    // Called for each pair after its states are set, with the left item.
    std::function<void(CEntityItem*)> onPair;
    // Asked for each pair of two entries before its content is tested: a state worked
    // out ahead (on another thread), or -1 to test it here.
    std::function<TEntityState(const CEntityItem*)> decidedAhead;
    // Called for each ancestor (either side) whose state rose.
    std::function<void(CEntityItem*)> onRaised;

private:
    struct TGroup {
        const CEntityList* list;
        CEntityList::const_iterator next;  // the next member whose children are due
    };
    void Decide(CEntityItem* item);
    void Raise(CEntityItem* item);
    void Advance();

    std::vector<TGroup> m_groups;  // groups whose members' children are still due
    const CEntityList* m_list = nullptr;  // the group being visited
    CEntityList::const_iterator m_pos;
    CEntityItem* m_current = nullptr;
    CEntityItem* m_stopAt = nullptr;  // BeginAt: the walk covers only this pair's subtree
    CString m_leftRoot, m_rightRoot;
    TFolderCompareOptions m_options;
    int m_visited = 0;
};

// The state a pair's item would show: 4 when only one side has a payload (2 for the
// placeholder), else CompareFolderPair. Sets both items' states.
void DecidePairState(CEntityItem* left, const CString& leftRoot, const CString& rightRoot,
                     const TFolderCompareOptions& options);
// The same with the content's state already known (-1: not known, tested here).
void DecidePairState(CEntityItem* left, const CString& leftRoot, const CString& rightRoot,
                     const TFolderCompareOptions& options, TEntityState known);
