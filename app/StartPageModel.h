// What the start page decides without a window: the age group of a history entry, the
// texts of its tree node, the path boxes' drop-down lists, the tree's node bookkeeping
// and what each of the page's buttons asks the main frame to do.
#pragma once

#include <ctime>
#include <functional>
#include <vector>

#include "platform/base/String.h"
#include "settings/HistoryItem.h"

namespace dyvex::start {

// The four fixed groups of the history tree, in their order on screen.
enum THistoryGroup { GroupToday = 0, GroupYesterday = 1, GroupLastFourDays = 2, GroupOthers = 3, GroupCount = 4 };
const wchar_t* HistoryGroupName(int group);

// The group of an entry used at the local time "time" (year, month and day of the text
// "%Y-%m-%d %H:%M:%S"; missing parts read as 1980, 1 and 1) seen at the local time now.
// A date after today goes to "The last 4 days"; nonsense dates never fail.
int HistoryAgeGroup(const CString& time, std::time_t now);

CString BuildHistoryItemText(const THistoryItem& item);
CString BuildHistoryToolTip(const THistoryItem& item);
// Tooltips of the tree are cut to this many characters.
constexpr int kHistoryToolTipLength = 79;
CString CutHistoryToolTip(const CString& text);

// The drop-down lists of the three path boxes, from the history newest first: first
// paths into the first and third lists, second paths into the second and third, each
// list at most five entries, none repeated without regard to case.
struct TPathLists {
    std::vector<CString> first, second, third;
};
constexpr size_t kPathListLength = 5;
TPathLists CollectPathLists(const std::vector<const THistoryItem*>& newestFirst);

// The tree's nodes, kept beside the tree control so that a node never outlives its
// entry: every entry node stands for an entry the history still holds, and each
// entry's treeItem names its node (or 0).
class CHistoryTreeModel {
public:
    using NodeId = DWORD;
    struct TNode {
        NodeId id = 0;
        int group = -1;                // the group node's own index for a group node
        THistoryItem* item = nullptr;  // null for a group node
    };

    // Group node ids are 1..4; entry nodes get ids from 5 upwards, never reused.
    static NodeId GroupNode(int group) { return static_cast<NodeId>(group + 1); }

    // Every node again from the history, newest first.
    void Rebuild(const std::vector<THistoryItem*>& newestFirst, std::time_t now);
    // The newest entry moves (or is added) to the top of "Today"; entries of nodes that
    // the history no longer holds leave the tree. Returns the newest entry's node.
    NodeId ShowNewest(const std::vector<THistoryItem*>& newestFirst);
    // Drops the node of an entry that is about to be removed from the history.
    void RemoveEntry(THistoryItem* item);
    // The entries of a group, in their order.
    std::vector<THistoryItem*> GroupEntries(int group) const;
    THistoryItem* EntryOf(NodeId node) const;
    bool IsGroupNode(NodeId node) const { return node >= 1 && node <= GroupCount; }
    size_t EntryCount() const;

private:
    NodeId Append(int group, THistoryItem* item, bool atFront);
    std::vector<TNode> m_Groups[GroupCount];
    NodeId m_NextId = GroupCount + 1;
};

// What one of the page's buttons asks for.
struct TStartAction {
    enum Kind {
        None,
        RunPicker,         // no path given: let the user pick, then open what was picked
        OpenTwoWay,
        OpenThreeWay,
        NewFileCompare,    // an empty tab of that kind
        NewFolderCompare,
        NewThreeWayMerge,
        AskFoldersOfFiles, // both paths are files: compare their folders, or open an empty folder tab
    };
    Kind kind = None;
    CString first, second, third;
    int compareKind = -1; // -1 lets the main frame tell files from folders; 0 folders; 1 files
};

TStartAction DecideOpen(bool threeWay, const CString& first, const CString& second, const CString& third);
TStartAction DecideFileCompare(bool threeWay, const CString& first, const CString& second);
// isFile tells whether a path names an existing file.
TStartAction DecideFolderCompare(bool threeWay, const CString& first, const CString& second,
                                 const std::function<bool(const CString&)>& isFile);
TStartAction DecideThreeWayMerge(bool threeWay, const CString& first, const CString& second,
                                 const CString& third);

} // namespace dyvex::start
