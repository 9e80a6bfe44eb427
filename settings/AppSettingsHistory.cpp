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
    return !IsEmptyPath(given) && stored.CompareNoCase(given) == 0;
}

CString TimeStampNow()
{
    CString text;
    FormatTimeStamp(CTime::GetCurrentTime(), text);
    return text;
}

template <class List>
void TrimToLimit(List& list, DWORD limit)
{
    while (static_cast<DWORD>(list.GetCount()) > limit)
        delete list.RemoveTail();
}

} // namespace

int CAppSettings::AddHistory2Way(LPCWSTR left, LPCWSTR right, int kind)
{
    if (IsEmptyPath(left) && IsEmptyPath(right))
        return 0;
    CString now = TimeStampNow();
    POSITION match = m_HistoryList.FindIf([&](THistoryItem* item) {
        return item->kind != THistoryItem::ThreeWay && SamePath(left, item->firstPath) &&
               SamePath(right, item->secondPath);
    });
    if (match) {
        THistoryItem* item = m_HistoryList.GetAt(match);
        item->time = now;
        item->kind = kind;
        if (match != m_HistoryList.GetHeadPosition()) {
            m_HistoryList.RemoveAt(match);
            m_HistoryList.AddHead(item);
        }
    } else {
        bool leftExists = PathExists(left), rightExists = PathExists(right);
        if (!leftExists && !rightExists)
            return 0;
        auto* item = new THistoryItem;
        item->kind = kind;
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
        return item->kind == THistoryItem::ThreeWay && SamePath(their, item->firstPath) &&
               SamePath(base, item->secondPath) && SamePath(mine, item->thirdPath);
    });
    if (match) {
        THistoryItem* item = m_HistoryList.GetAt(match);
        item->time = now;
        item->kind = THistoryItem::ThreeWay;
        if (match != m_HistoryList.GetHeadPosition()) {
            m_HistoryList.RemoveAt(match);
            m_HistoryList.AddHead(item);
        }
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

int CAppSettings::RemoveHistoryItem(THistoryItem*& item)
{
    POSITION pos = m_HistoryList.FindIf([&](THistoryItem* i) { return i == item; });
    if (!pos)
        return 0;
    m_HistoryList.RemoveAt(pos);
    delete item;
    item = nullptr;
    return 1;
}
