/*
 * Turns history entries and path-box texts into what the page shows or asks for, without touching
 * a window. The free functions work only from their arguments: they group entries by age, build
 * node texts and tooltips, fill the drop-down lists and describe a button's outcome as a
 * TStartAction. CHistoryTreeModel alone keeps state: per group, an ordered list of nodes pointing
 * at entries owned elsewhere, with each node's id written back into its entry. Rebuild fills the
 * groups from the whole history, and ShowNewest and RemoveEntry then adjust them one entry at a
 * time.
 */
#include "app/StartPageModel.h"

#include <algorithm>

#include "settings/FileHelpers.h"
#include "settings/GeneralHelpers.h"

namespace dyvex::start {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date; any numbers give some answer,
// so a damaged time text cannot stop the page from being built.
long long DaysFromCivil(long long y, long long m, long long d)
{
    // Months outside 1..12 roll into neighbouring years rather than fail.
    y += (m - 1) / 12;
    // Month 13 becomes January of the next year. Month 0 leaves the remainder negative, and the
    // step below makes it December of the year before.
    m = (m - 1) % 12 + 1;
    if (m <= 0) {
        m += 12;
        --y;
    }
    // Years are counted from March here, so January and February belong to the year before and the
    // leap day falls at the year's end.
    y -= m <= 2;
    // The calendar repeats every 400 years, or 146097 days. Negative years are shifted by 399
    // first because division rounds towards zero.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the count this formula gives for 1970-01-01, so that day becomes 0: era 4 gives
    // 584388, and the day within the era is 135080.
    return era * 146097 + doe - 719468;
}

CString NodeName(const CString& path)
{
    return GetFileNameFromPath(path);
}

// Adds the text unless it is empty, the list is full or an entry equals it without regard to case.
// The spelling that came first, from the newer history entry, is the one kept.
bool AddUnique(std::vector<CString>& list, const CString& text)
{
    if (text.IsEmpty() || list.size() >= kPathListLength)
        return false;
    for (const CString& entry : list)
        if (entry.CompareNoCase(text) == 0)
            return false;
    list.push_back(text);
    return true;
}

} // namespace

const wchar_t* HistoryGroupName(int group)
{
    switch (group) {
    case GroupToday:
        return L"Today";
    case GroupYesterday:
        return L"Yesterday";
    case GroupLastFourDays:
        return L"The last 4 days";
    default:
        return L"Others";
    }
}

// Only the first three parts of the text count; the time of day is ignored. Seen on 2026-03-01, an
// entry of 2026-02-27 is 2 days old and goes to "The last 4 days", while one of 2026-02-24 is 5
// days old and goes to "Others".
int HistoryAgeGroup(const CString& time, std::time_t now)
{
    long long parts[3] = {1980, 1, 1};
    int position = 0;
    CString token;
    for (long long& part : parts) {
        // Stops at the first missing part, so the defaults of that part and those after it stay.
        if (position < 0 || !GetNextTokenAny(time, L" -:", position, token))
            break;
        part = wcstoll(token.GetString(), nullptr, 10);
    }
    std::tm local{};
    localtime_r(&now, &local);
    // Whole calendar days, so that a day of 23 or 25 hours still counts as one.
    const long long today = DaysFromCivil(local.tm_year + 1900LL, local.tm_mon + 1LL, local.tm_mday);
    const long long days = today - DaysFromCivil(parts[0], parts[1], parts[2]);
    if (days == 0)
        return GroupToday;
    if (days == 1)
        return GroupYesterday;
    // Days 0 and 1 are handled above, so what passes this test is 2 to 4 days old or dated after
    // today.
    if (days > 4)
        return GroupOthers;
    return GroupLastFourDays;
}

// Names equal without regard to case are shown once, in the first path's spelling: "/a/x.txt" and
// "/b/X.txt" give "x.txt". A three-way entry is shortened only if all three names agree.
CString BuildHistoryItemText(const THistoryItem& item)
{
    const CString first = NodeName(item.firstPath), second = NodeName(item.secondPath);
    if (item.kind == THistoryItem::ThreeWay) {
        const CString third = NodeName(item.thirdPath);
        if (first.CompareNoCase(second) != 0 || third.CompareNoCase(second) != 0)
            return first + L" <--> " + second + L" <--> " + third;
        return first;
    }
    if (first.CompareNoCase(second) != 0)
        return first + L" <--> " + second;
    return first;
}

CString BuildHistoryToolTip(const THistoryItem& item)
{
    CString text = item.firstPath + L" <--> " + item.secondPath;
    if (item.kind == THistoryItem::ThreeWay)
        text += L" <--> " + item.thirdPath;
    return text;
}

CString CutHistoryToolTip(const CString& text)
{
    return text.GetLength() > kHistoryToolTipLength ? text.Left(kHistoryToolTipLength) : text;
}

// The entries (a, b) and (a, c) give first {a}, second {b, c} and third {a, b, c}. The loop ends
// early only when all three lists are full, as repeated paths can leave one short long after the
// others.
TPathLists CollectPathLists(const std::vector<const THistoryItem*>& newestFirst)
{
    TPathLists lists;
    for (const THistoryItem* item : newestFirst) {
        if (lists.first.size() >= kPathListLength && lists.second.size() >= kPathListLength &&
            lists.third.size() >= kPathListLength)
            break;
        AddUnique(lists.first, item->firstPath);
        AddUnique(lists.third, item->firstPath);
        AddUnique(lists.second, item->secondPath);
        AddUnique(lists.third, item->secondPath);
    }
    return lists;
}

// ---- Tree bookkeeping ------------------------------------------------------------------

CHistoryTreeModel::NodeId CHistoryTreeModel::Append(int group, THistoryItem* item, bool atFront)
{
    TNode node{m_NextId++, group, item};
    auto& list = m_Groups[group];
    if (atFront)
        list.insert(list.begin(), node);
    else
        list.push_back(node);
    item->treeItem = node.id;
    return node.id;
}

// Files every entry under its age as of now, keeping the given order within each group. The id
// counter runs on, so an id from before the rebuild finds no entry instead of a wrong one.
void CHistoryTreeModel::Rebuild(const std::vector<THistoryItem*>& newestFirst, std::time_t now)
{
    // The old nodes' entries may be gone already: they are dropped, not visited.
    for (auto& group : m_Groups)
        group.clear();
    for (THistoryItem* item : newestFirst)
        Append(HistoryAgeGroup(item->time, now), item, false);
}

CHistoryTreeModel::NodeId CHistoryTreeModel::ShowNewest(const std::vector<THistoryItem*>& newestFirst)
{
    // The history may have dropped its oldest entries to stay within its length: their
    // nodes go first, as the entries they point at no longer exist.
    for (auto& group : m_Groups)
        std::erase_if(group, [&](const TNode& node) {
            // Compares pointers only; the entry behind a dropped node may be gone and must not be
            // read.
            return std::find(newestFirst.begin(), newestFirst.end(), node.item) == newestFirst.end();
        });
    if (newestFirst.empty())
        return 0;
    THistoryItem* newest = newestFirst.front();
    auto& today = m_Groups[GroupToday];
    // The newest entry already on top keeps its node and id, so repeated calls change nothing.
    if (!today.empty() && today.front().item == newest)
        return today.front().id;
    // The entry may still have a node in an older group or further down in "Today"; without this
    // it would be listed twice. Nodes of other entries stay in their groups, as only Rebuild works
    // out ages again.
    RemoveEntry(newest);
    return Append(GroupToday, newest, true);
}

// Must run while the entry still exists, because its treeItem is reset to 0 here.
void CHistoryTreeModel::RemoveEntry(THistoryItem* item)
{
    for (auto& group : m_Groups)
        std::erase_if(group, [&](const TNode& node) { return node.item == item; });
    item->treeItem = 0;
}

std::vector<THistoryItem*> CHistoryTreeModel::GroupEntries(int group) const
{
    std::vector<THistoryItem*> entries;
    if (group < 0 || group >= GroupCount)
        return entries;
    for (const TNode& node : m_Groups[group])
        entries.push_back(node.item);
    return entries;
}

// Null for 0, for a group node's id and for the id of a removed node, since entry ids start above
// the group ids and are not reused.
THistoryItem* CHistoryTreeModel::EntryOf(NodeId node) const
{
    for (const auto& group : m_Groups)
        for (const TNode& entry : group)
            if (entry.id == node)
                return entry.item;
    return nullptr;
}

size_t CHistoryTreeModel::EntryCount() const
{
    size_t count = 0;
    for (const auto& group : m_Groups)
        count += group.size();
    return count;
}

// ---- Buttons -----------------------------------------------------------------------------

TStartAction DecideOpen(bool threeWay, const CString& first, const CString& second, const CString& third)
{
    TStartAction action;
    action.first = first;
    action.second = second;
    if (threeWay) {
        action.third = third;
        action.kind = first.IsEmpty() && second.IsEmpty() && third.IsEmpty() ? TStartAction::RunPicker
                                                                             : TStartAction::OpenThreeWay;
        return action;
    }
    action.kind = first.IsEmpty() && second.IsEmpty() ? TStartAction::RunPicker : TStartAction::OpenTwoWay;
    action.compareKind = -1;
    return action;
}

// In three-way mode the paths are not used and an empty tab is asked for. Otherwise a single path
// is enough to open a compare, fixed to files by compareKind 1.
TStartAction DecideFileCompare(bool threeWay, const CString& first, const CString& second)
{
    TStartAction action;
    if (threeWay || (first.IsEmpty() && second.IsEmpty())) {
        action.kind = TStartAction::NewFileCompare;
        return action;
    }
    action.kind = TStartAction::OpenTwoWay;
    action.first = first;
    action.second = second;
    action.compareKind = 1;
    return action;
}

TStartAction DecideFolderCompare(bool threeWay, const CString& first, const CString& second,
                                 const std::function<bool(const CString&)>& isFile)
{
    TStartAction action;
    if (threeWay || (first.IsEmpty() && second.IsEmpty())) {
        action.kind = TStartAction::NewFolderCompare;
        return action;
    }
    action.first = first;
    action.second = second;
    action.compareKind = 0;
    // The question about folders comes only when both paths are files. A file beside a folder, or
    // beside an empty box, goes on as a folder compare.
    action.kind = isFile(first) && isFile(second) ? TStartAction::AskFoldersOfFiles : TStartAction::OpenTwoWay;
    return action;
}

TStartAction DecideThreeWayMerge(bool threeWay, const CString& first, const CString& second, const CString& third)
{
    TStartAction action;
    action.first = first;
    action.second = second;
    // Text in the third box counts only in three-way mode: with the first two boxes empty and the
    // mode off, the result is a new merge whatever the third holds.
    action.third = threeWay ? third : CString();
    action.kind = action.first.IsEmpty() && action.second.IsEmpty() && action.third.IsEmpty()
                      ? TStartAction::NewThreeWayMerge
                      : TStartAction::OpenThreeWay;
    return action;
}

} // namespace dyvex::start
