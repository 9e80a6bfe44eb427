/*
 * Builds and walks trees of entries in which an item owns its children and points, without owning
 * it, at the item beside it in the other tree. Callers add children, pair the two sides, and then
 * push a state down a subtree or gather it up from the leaves. The subtree walks keep their own
 * work lists, so a deep tree uses heap and not call stack. A separate function reads a file's
 * status into the record that a folder entry shows.
 */
#include "controls/EntityItem.h"

#include "platform/base/File.h"
#include "platform/base/FileApi.h"
#include "settings/FileHelpers.h"
#include "settings/GeneralHelpers.h"

#include <algorithm>
#include <utility>
#include <vector>

CEntityItem::CEntityItem()
{
    Reset();
}

CEntityItem::CEntityItem(const CString& text)
{
    Reset();
    fullText = text;
}

CEntityItem::~CEntityItem()
{
    DeleteChildren();
}

void CEntityItem::DeleteChildren()
{
    // Folder trees are as deep as the folders on disk, so the subtree is taken apart
    // level by level instead of by nested destructors.
    std::vector<CEntityItem*> doomed(children.begin(), children.end());
    children.RemoveAll();
    insertionOrder.RemoveAll();
    // The vector grows while it is walked, so the loop uses an index; an iterator would not
    // survive a reallocation. Emptying each item's lists here means its destructor finds no
    // children, and nothing is deleted twice.
    for (std::size_t i = 0; i < doomed.size(); ++i) {
        CEntityItem* item = doomed[i];
        doomed.insert(doomed.end(), item->children.begin(), item->children.end());
        item->children.RemoveAll();
        item->insertionOrder.RemoveAll();
    }
    for (CEntityItem* item : doomed)
        delete item;
}

// The child lists are not touched, so an item that has children keeps them until DeleteChildren is
// called.
void CEntityItem::Reset()
{
    flags = 0;
    state = kEntityStateSame;
    isLeft = 0;
    treeItem = nullptr;
    parent = nullptr;
    counterpart = nullptr;
    payload = nullptr;
    kind = kUnset;
    icon = kUnset;
    childrenLoaded = 0;
    fullText.Empty();
}

void CEntityItem::ResetCompareState()
{
    fullText.Empty();
    // 15 marks the label cache as empty: GetDisplayText answers a request for 15 from the full
    // text before it compares flags, so a stored 15 never matches.
    displayFlags = 15;
    kind = kUnset;
    icon = kUnset;
    state = kEntityStateSame;
}

void CEntityItem::SetItemText(LPCWSTR text)
{
    fullText = text;
    // A label cut from the old text must not outlive it.
    displayFlags = 15;
}

// For "int CFoo::Bar(int a)" the first colon is at 8, the parenthesis at 13, the blank before the
// class at 3 and the last colon at 9. Flag 1 then gives "int ", 2 gives "CFoo::", 4 gives "Bar"
// and 8 gives "(int a)"; 6 joins the middle two into "CFoo::Bar".
CString CEntityItem::GetDisplayText(DWORD newFlags)
{
    if (newFlags == 0) {
        displayText = fullText;
        displayFlags = 0;
        return fullText;
    }
    if (newFlags == 15) {
        displayFlags = 15;
        return fullText;
    }
    if (newFlags == displayFlags)
        return displayText;
    displayFlags = newFlags;

    const std::wstring& text = fullText.StdString();
    constexpr auto npos = std::wstring::npos;
    std::size_t colon = text.find(L':');
    const std::size_t open = text.find(L'(');
    const std::size_t close = text.rfind(L')');
    // A colon after the parenthesis belongs to a parameter type and not to a class. "int
    // main(std::string s)" therefore has no class or separate return type, and flag 4 gives "int
    // main".
    if (open != npos && colon != npos && open < colon)
        colon = npos;
    // With no mark to cut at, the whole text is the label whatever parts were asked for.
    if (colon == npos && open == npos && close == npos) {
        displayText = fullText;
        return displayText;
    }
    // The end of the return type: the last blank before the class.
    std::size_t ret = npos;
    if (colon != npos && colon > 0)
        ret = text.rfind(L' ', colon - 1);
    // The end of the class: the last ":" between the first one and the parameters.
    std::size_t cls = npos;
    if (colon != npos && open != npos) {
        const std::size_t last = text.rfind(L':', open);
        if (last != npos && last >= colon)
            cls = last;
    }

    std::wstring out;
    if ((newFlags & 1) && ret != npos)
        out.append(text, 0, ret + 1);
    if ((newFlags & 2) && cls != npos) {
        const std::size_t from = ret == npos ? 0 : ret + 1;
        out.append(text, from, cls + 1 - from);
    }
    if ((newFlags & 4) && open != npos) {
        const std::size_t from = cls != npos ? cls + 1 : ret != npos ? ret + 1 : 0;
        if (open > from)
            out.append(text, from, open - from);
    }
    if (newFlags & 8)
        out.append(text, open == npos ? 0 : open, npos);
    displayText = std::move(out);
    return displayText;
}

bool CEntityItem::IsNameEmpty() const
{
    CString trimmed = fullText;
    trimmed.Trim();
    return trimmed.IsEmpty();
}

// Only children are compared, so an item does not count as its own descendant.
bool CEntityItem::HasDescendant(const CEntityItem* item) const
{
    if (!item)
        return false;
    std::vector<const CEntityItem*> pending{this};
    while (!pending.empty()) {
        const CEntityItem* at = pending.back();
        pending.pop_back();
        for (const CEntityItem* child : at->children) {
            if (child == item)
                return true;
            pending.push_back(child);
        }
    }
    return false;
}

namespace {

void InsertAfterSibling(CEntityList& list, CEntityItem* child, CEntityItem* after)
{
    auto pos = after ? list.Find(after) : list.end();
    // A null sibling and one this list does not hold both end up here, and the child goes last.
    if (pos == list.end()) {
        list.AddTail(child);
        return;
    }
    list.InsertBefore(std::next(pos), child);
}

} // namespace

// The sibling is looked up in each list separately, because the orders can differ and placeholders
// made by PairWith are in children only. The child is not removed from a former parent; it must be
// taken out there first, or two owners would delete it.
void CEntityItem::AddChild(CEntityItem* child, CEntityItem* after)
{
    if (!child)
        return;
    child->parent = this;
    InsertAfterSibling(children, child, after);
    InsertAfterSibling(insertionOrder, child, after);
}

void CEntityItem::LinkCounterpart(CEntityItem* right)
{
    if (!right)
        return;
    counterpart = right;
    right->counterpart = this;
    isLeft = 1;
    right->isLeft = 0;
    // True when exactly one side has a payload. The real entry may be on the right, so the copy
    // direction depends on which side it is.
    if ((payload == nullptr) != (right->payload == nullptr)) {
        CEntityItem* real = payload ? this : right;
        CEntityItem* placeholder = payload ? right : this;
        placeholder->childrenLoaded = real->childrenLoaded;
        placeholder->state = real->state;
        return;
    }
    right->state = state;
}

void CEntityItem::PairWith(CEntityItem* other)
{
    if (!other) {
        // Set before the state is copied to the other item, so the new placeholder is isolated
        // too.
        state = kEntityStateIsolated;
        other = new CEntityItem;
    }
    counterpart = other;
    other->counterpart = this;
    isLeft = 1;
    other->isLeft = 0;
    other->state = state;

    // Copies are taken because the loop appends placeholders to both child lists. With three
    // children here and one there, the loop runs three times and adds two placeholders to the
    // other side.
    const std::vector<CEntityItem*> mine(children.begin(), children.end());
    const std::vector<CEntityItem*> theirs(other->children.begin(), other->children.end());
    const std::size_t count = std::max(mine.size(), theirs.size());
    for (std::size_t i = 0; i < count; ++i) {
        CEntityItem* left = i < mine.size() ? mine[i] : nullptr;
        CEntityItem* right = i < theirs.size() ? theirs[i] : nullptr;
        if (!left) {
            left = new CEntityItem;
            left->parent = this;
            // The placeholder takes the real entry's state first; otherwise the left-to-right copy
            // at the end of the loop would overwrite it.
            left->state = right->state;
            children.AddTail(left);
        }
        if (!right) {
            right = new CEntityItem;
            right->parent = other;
            right->state = left->state;
            other->children.AddTail(right);
        }
        left->counterpart = right;
        right->counterpart = left;
        left->isLeft = 1;
        right->isLeft = 0;
        right->state = left->state;
    }
}

bool CEntityItem::SetStateRecursive(TEntityState newState)
{
    bool changed = false;
    std::vector<std::pair<CEntityItem*, TEntityState>> pending{{this, newState}};
    while (!pending.empty()) {
        auto [item, wanted] = pending.back();
        pending.pop_back();
        // Changed before the children are queued, so everything below inherits isolated as well.
        // An item without a counterpart keeps the state passed down.
        if (item->counterpart && !item->counterpart->payload)
            wanted = kEntityStateIsolated;
        for (CEntityItem* child : item->children)
            pending.emplace_back(child, wanted);
        if (item->state != wanted) {
            item->state = wanted;
            changed = true;
        }
    }
    return changed;
}

TEntityState CEntityItem::UpdateStateFromChildren()
{
    // Post-order without recursion: an item is settled once all its children are.
    struct Frame {
        CEntityItem* item;
        CEntityList::const_iterator next;
        TEntityState largest;
    };
    std::vector<Frame> stack{{this, children.begin(), INT_MIN}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next != top.item->children.end()) {
            // The iterator advances before a child frame is pushed, since the push may move the
            // stack and leave top dangling. The continue then fetches top afresh.
            CEntityItem* child = *top.next++;
            if (child->children.IsEmpty())
                top.largest = std::max(top.largest, child->state);
            else
                stack.push_back({child, child->children.begin(), INT_MIN});
            continue;
        }
        CEntityItem* done = top.item;
        // The test keeps the INT_MIN start value out of an item without children. For a parent
        // whose children end up with 1 and 3, the result is 3, which is then offered to its own
        // parent.
        if (!done->children.IsEmpty())
            done->state = top.largest;
        stack.pop_back();
        if (!stack.empty())
            stack.back().largest = std::max(stack.back().largest, done->state);
    }
    return state;
}

int FillFileItemInfo(TFileItemInfo* info, LPCWSTR path)
{
    if (!info || !path)
        return 0;
    // Cleared before the status is read, so a failed read cannot leave the texts or values of an
    // earlier file. For a folder the size and time stay unknown.
    info->name.Empty();
    info->sizeText.Empty();
    info->timeText.Empty();
    info->size = TFileItemInfo::kUnknown;
    info->modifiedTime = TFileItemInfo::kUnknown;
    CFileStatus status;
    if (!CFile::GetStatus(path, status))
        return 0;
    info->isDirectory = (status.m_attribute & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (!info->isDirectory) {
        FormatByteSize(status.m_size, info->sizeText);
        info->size = static_cast<std::int64_t>(status.m_size);
        FormatTimeStamp(status.m_mtime, info->timeText);
        info->modifiedTime = status.m_mtime.GetTime();
    }
    const std::wstring full = path;
    // The name is what follows the last "/": "/a/b.txt" gives "b.txt", and a path without a slash
    // is kept whole. A trailing slash would give an empty name, so folder paths should come
    // without one.
    const std::size_t slash = full.rfind(L'/');
    info->name = slash == std::wstring::npos ? full : full.substr(slash + 1);
    return 1;
}
