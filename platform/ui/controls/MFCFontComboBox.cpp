/*
 * Fills a combo box with the font families Qt knows and draws them, by option in their own face.
 * Setup hangs a CMFCFontInfo from the heap on each item it adds, and SelectFont, GetSelFont and
 * DrawItem read the fonts from that item data. The box owns these records, so WindowProc frees
 * them before the base class destroys the window, resets the list or deletes a string.
 */
#include "platform/ui/controls/MFCFontComboBox.h"

#include <QFontDatabase>
#include <QStringList>

#include <algorithm>
#include <vector>

#include "platform/base/CharClass.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/qt/ControlHost.h"

IMPLEMENT_DYNAMIC(CMFCFontComboBox, CComboBox)

BOOL CMFCFontComboBox::m_bDrawUsingFont = TRUE;

CMFCFontComboBox::CMFCFontComboBox() = default;

// Destroying the window here still brings WM_DESTROY to this class's WindowProc, which frees the
// records; in a base destructor that override would be gone.
CMFCFontComboBox::~CMFCFontComboBox()
{
    if (m_hWnd)
        DestroyWindow();
}

// Sets the item data to 0 after each delete, so a second pass, say a reset and then the
// destruction, deletes just null pointers.
void CMFCFontComboBox::FreeFonts()
{
    if (m_hWnd == nullptr)
        return;
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        delete reinterpret_cast<CMFCFontInfo*>(GetItemData(i));
        SetItemData(i, 0);
    }
}

BOOL CMFCFontComboBox::Setup(int nFontType, BYTE nCharSet, BYTE nPitchAndFamily)
{
    if (m_hWnd == nullptr)
        return FALSE;
    ResetContent();
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families) {
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        const int type = QFontDatabase::isSmoothlyScalable(family) ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
        if ((type & nFontType) == 0)
            continue;
        const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
        const bool symbol = systems.size() == 1 && systems.front() == QFontDatabase::Symbol;
        const BYTE charSet = symbol ? SYMBOL_CHARSET : DEFAULT_CHARSET;
        if (nCharSet != DEFAULT_CHARSET && nCharSet != charSet)
            continue;
        const BYTE pitch = QFontDatabase::isFixedPitch(family) ? FIXED_PITCH : VARIABLE_PITCH;
        // The low four bits hold the pitch, the rest the family: FIXED_PITCH | FF_MODERN is 0x31,
        // and 0x31 & 0x0F leaves 1, which is FIXED_PITCH.
        if (nPitchAndFamily != DEFAULT_PITCH && (nPitchAndFamily & 0x0F) != pitch)
            continue;
        const CString name = dyvex::ui::FromQt(family);
        if (FindStringExact(-1, name) >= 0)
            continue;
        const int index = AddString(name);
        if (index < 0)
            continue;
        // Allocated after AddString succeeded, so a failed add leaves no record behind. The
        // returned index is used because a sorted box may insert anywhere.
        SetItemData(index, reinterpret_cast<DWORD_PTR>(new CMFCFontInfo(name, L"", charSet, pitch, type)));
    }
    return GetCount() > 0;
}

BOOL CMFCFontComboBox::SelectFont(CMFCFontInfo* pDesc)
{
    if (pDesc == nullptr)
        return FALSE;
    return SelectFont(pDesc->m_strName, pDesc->m_nCharSet);
}

// Names match without regard to case, and DEFAULT_CHARSET accepts a record of any character set.
// With no match the selection stays as it was.
BOOL CMFCFontComboBox::SelectFont(LPCTSTR lpszName, BYTE nCharSet)
{
    if (m_hWnd == nullptr || lpszName == nullptr)
        return FALSE;
    const CString name = lpszName;
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        auto* info = reinterpret_cast<CMFCFontInfo*>(GetItemData(i));
        if (info == nullptr || info->m_strName.CompareNoCase(name) != 0)
            continue;
        if (nCharSet != DEFAULT_CHARSET && info->m_nCharSet != nCharSet)
            continue;
        SetCurSel(i);
        return TRUE;
    }
    return FALSE;
}

// The record stays the box's property and is gone once the item is deleted or the list refilled;
// the result is null without a selection.
CMFCFontInfo* CMFCFontComboBox::GetSelFont() const
{
    const int sel = GetCurSel();
    if (sel < 0)
        return nullptr;
    return reinterpret_cast<CMFCFontInfo*>(GetItemData(sel));
}

void CMFCFontComboBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    // An empty box can be drawn with item ID -1, which has no record.
    if (lpDrawItemStruct == nullptr || static_cast<int>(lpDrawItemStruct->itemID) < 0)
        return;
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    CRect rc = lpDrawItemStruct->rcItem;
    const bool selected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
    dc->FillSolidRect(&rc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    dc->SetBkMode(TRANSPARENT);
    auto* info = reinterpret_cast<CMFCFontInfo*>(lpDrawItemStruct->itemData);
    if (info == nullptr)
        return;
    CFont font;
    CFont* old = nullptr;
    // A symbol font would show its name as pictures, so that name is written in the font already
    // in the DC.
    if (m_bDrawUsingFont && info->m_nCharSet != SYMBOL_CHARSET) {
        LOGFONTW lf{};
        GetObjectW(dyvex::GetDefaultGuiFont(), sizeof(lf), &lf);
        wcsncpy(lf.lfFaceName, info->m_strName.GetString(), LF_FACESIZE - 1);
        if (font.CreateFontIndirect(&lf))
            old = dc->SelectObject(&font);
    }
    rc.left += 22;
    dc->DrawText(info->m_strName, &rc, DT_SINGLELINE | DT_VCENTER);
    if (old)
        dc->SelectObject(old);
    if (lpDrawItemStruct->itemState & ODS_FOCUS)
        dc->DrawFocusRect(&lpDrawItemStruct->rcItem);
}

BOOL CMFCFontComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    return CComboBox::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT CMFCFontComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
    case CB_RESETCONTENT:
        // The font records are the box's own.
        FreeFonts();
        break;
    case CB_DELETESTRING:
        if (static_cast<int>(wParam) >= 0 && static_cast<int>(wParam) < GetCount()) {
            // Must run before the base class removes the item, whose data would then be out of
            // reach. An index out of range is left to the base class.
            delete reinterpret_cast<CMFCFontInfo*>(GetItemData(static_cast<int>(wParam)));
            SetItemData(static_cast<int>(wParam), 0);
        }
        break;
    default:
        break;
    }
    return CComboBox::WindowProc(message, wParam, lParam);
}
