// The comparison history of the settings object.
#include "settings/AppSettings.h"
#include "settings/FileHelpers.h"
#include "settings/GeneralHelpers.h"

namespace {

bool IsEmptyPath(LPCWSTR path) { return !path || !*path; }

bool PathExists(LPCWSTR path)
{
    return !IsEmptyPath(path) && GetPathType(path) != 0;
}

// History paths compare without regard to case and otherwise exactly.
bool SamePath(LPCWSTR given, const CString& stored)
{
    // An absent or empty path matches nothing, not even an empty stored path.
    return !IsEmptyPath(given) && stored.CompareNoCase(given) == 0;
}

CString TimeStampNow()
{
    CString text;
    FormatTimeStamp(CTime::GetCurrentTime(), text);
    return text;
}

// A comparison made again takes the new time and kind and moves to the head.
template <class List>
void RenewAtHead(List& list, POSITION match, const CString& now, int kind)
{
    // The pointer is taken before RemoveAt, because match no longer names an entry afterwards. The
    // same object is linked in again, so pointers to the item stay valid.
    auto* item = list.GetAt(match);
    item->time = now;
    item->kind = kind;
    if (match != list.GetHeadPosition()) {
        list.RemoveAt(match);
        list.AddHead(item);
    }
}

// New and renewed items go to the head, so the oldest sit at the tail and are dropped first. The
// list owns its items, hence the delete. With a limit of 3 and 5 items, two go; a limit of 0 also
// drops the item just added.
template <class List>
void TrimToLimit(List& list, DWORD limit)
{
    while (static_cast<DWORD>(list.GetCount()) > limit)
        delete list.RemoveTail();
}

} // namespace

// Looks for an earlier item before asking the disk, so a known pair is renewed even if its files
// have gone since. Returns 1 when an item was added or renewed, else 0.
int CAppSettings::AddHistory2Way(LPCWSTR left, LPCWSTR right, int kind)
{
    if (IsEmptyPath(left) && IsEmptyPath(right))
        return 0;
    CString now = TimeStampNow();
    POSITION match = m_HistoryList.FindIf([&](THistoryItem* item) {
        // Three-way items fill firstPath and secondPath too and must not be taken for a pair. The
        // other kinds match one another, so a repeat under a new kind reuses the item.
        return item->kind != THistoryItem::ThreeWay && SamePath(left, item->firstPath) &&
               SamePath(right, item->secondPath);
    });
    if (match) {
        RenewAtHead(m_HistoryList, match, now, kind);
    } else {
        bool leftExists = PathExists(left), rightExists = PathExists(right);
        if (!leftExists && !rightExists)
            return 0;
        auto* item = new THistoryItem;
        item->kind = kind;
        // A side that names nothing on disk is stored as empty, while the side that exists keeps
        // its path.
        item->firstPath = leftExists ? left : L"";
        item->secondPath = rightExists ? right : L"";
        item->time = now;
        m_HistoryList.AddHead(item);
    }
    TrimToLimit(m_HistoryList, GeneralAmountHistory);
    return 1;
}

int CAppSettings::AddHistory3Way(LPCWSTR their, LPCWSTR base, LPCWSTR mine)
{
    if (IsEmptyPath(their) && IsEmptyPath(base) && IsEmptyPath(mine))
        return 0;
    CString now = TimeStampNow();
    POSITION match = m_HistoryList.FindIf([&](THistoryItem* item) {
        // Each path is compared with its own role, so the same files in swapped roles make a
        // separate item.
        return item->kind == THistoryItem::ThreeWay && SamePath(their, item->firstPath) &&
               SamePath(base, item->secondPath) && SamePath(mine, item->thirdPath);
    });
    if (match) {
        RenewAtHead(m_HistoryList, match, now, THistoryItem::ThreeWay);
    } else {
        bool t = PathExists(their), b = PathExists(base), m = PathExists(mine);
        if (!t && !b && !m)
            return 0;
        auto* item = new THistoryItem;
        item->kind = THistoryItem::ThreeWay;
        item->firstPath = t ? their : L"";
        item->secondPath = b ? base : L"";
        item->thirdPath = m ? mine : L"";
        item->time = now;
        m_HistoryList.AddHead(item);
    }
    TrimToLimit(m_HistoryList, GeneralAmountHistory);
    return 1;
}

// Finds the item by its address, not by its paths. On 0 the caller's pointer is left as it was.
int CAppSettings::RemoveHistoryItem(THistoryItem*& item)
{
    POSITION pos = m_HistoryList.FindIf([&](THistoryItem* i) { return i == item; });
    if (!pos)
        return 0;
    // The entry goes before the object, so the list does not keep a pointer to deleted memory.
    // Through the reference the caller's pointer then becomes null.
    m_HistoryList.RemoveAt(pos);
    delete item;
    item = nullptr;
    return 1;
}
