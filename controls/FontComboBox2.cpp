/*
 * Fills a font combo box by itself and paints its entries. Both ways a window can come into being
 * lead to FillOnce, which loads the list through Setup. DrawItem then paints each entry from the
 * CMFCFontInfo in its item data: background, type mark, name and focus frame, in that order.
 */
#include "controls/FontComboBox2.h"

#include <cwchar>

#include "platform/base/UiHooks.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"

namespace {

constexpr int kMarkSize = 16;

// The font-type marks: two overlapping T's for a TrueType font, a small printer
// outline for a device font, drawn in a 16 × 16 cell.
void DrawTypeMark(CDC& dc, int type, int left, int top)
{
    // A T is a bar 8 wide and 2 high with a stem 2 wide and 9 high. The second one starts at (6,
    // 5) and so ends at (14, 14), inside the cell.
    const auto drawT = [&](int x, int y, COLORREF colour) {
        dc.FillSolidRect(x, y, 8, 2, colour);
        dc.FillSolidRect(x + 3, y, 2, 9, colour);
    };
    // TrueType is tested first, so a font with both flags gets the T mark.
    if (type & TRUETYPE_FONTTYPE) {
        drawT(left + 1, top + 2, RGB(128, 128, 128));
        drawT(left + 6, top + 5, RGB(0, 0, 0));
    } else if (type & DEVICE_FONTTYPE) {
        dc.Draw3dRect(left + 2, top + 6, 12, 6, RGB(0, 0, 0), RGB(0, 0, 0));
        dc.Draw3dRect(left + 4, top + 3, 8, 4, RGB(0, 0, 0), RGB(0, 0, 0));
    }
}

}  // namespace

IMPLEMENT_DYNAMIC(CMFCFontComboBox2, CMFCFontComboBox)

BEGIN_MESSAGE_MAP(CMFCFontComboBox2, CMFCFontComboBox)
ON_WM_CREATE()
END_MESSAGE_MAP()

CMFCFontComboBox2::CMFCFontComboBox2(int fontTypes, BOOL drawUsingFont, BOOL showTypeMarks)
    : m_fontTypes(fontTypes), m_drawUsingFont(drawUsingFont), m_showTypeMarks(showTypeMarks)
{
}

void CMFCFontComboBox2::PreSubclassWindow()
{
    CMFCFontComboBox::PreSubclassWindow();
    FillOnce();
}

int CMFCFontComboBox2::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CMFCFontComboBox::OnCreate(lpCreateStruct) == -1)
        return -1;
    FillOnce();
    return 0;
}

void CMFCFontComboBox2::FillOnce()
{
    // A created window can come here from both PreSubclassWindow and OnCreate; the count check
    // stops the second call from filling the list again.
    if (m_hWnd != nullptr && GetCount() == 0)
        Setup(m_fontTypes);
}

void CMFCFontComboBox2::SetTextColor(COLORREF color)
{
    m_textColor = color;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CMFCFontComboBox2::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (lpDrawItemStruct == nullptr)
        return;
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    CRect rc = lpDrawItemStruct->rcItem;
    const int saved = dc->SaveDC();
    dc->SetTextColor(m_textColor);
    if (lpDrawItemStruct->itemState & ODS_SELECTED)
        dc->FillSolidRect(&rc, GetSysColor(COLOR_HIGHLIGHT));
    else
        dc->FillSolidRect(&rc, dc->GetBkColor());
    dc->SetTextColor(m_textColor);
    dc->SetBkMode(TRANSPARENT);

    const int item = static_cast<int>(lpDrawItemStruct->itemID);
    // The item number is -1 when there is no entry to draw; only the background and focus frame
    // are painted then.
    auto* info = item >= 0 ? reinterpret_cast<CMFCFontInfo*>(lpDrawItemStruct->itemData) : nullptr;
    if (info != nullptr) {
        if (m_showTypeMarks && (info->m_nType & (TRUETYPE_FONTTYPE | DEVICE_FONTTYPE)))
            DrawTypeMark(*dc, info->m_nType, rc.left, rc.top + (rc.Height() - kMarkSize) / 2);
        CFont font;
        CFont* old = nullptr;
        // A symbol font would show its own name as symbols, so that name is drawn in the current
        // font.
        if (m_drawUsingFont && info->m_nCharSet != SYMBOL_CHARSET) {
            LOGFONTW lf{};
            GetObjectW(dyvex::GetDefaultGuiFont(), sizeof(lf), &lf);
            wcsncpy(lf.lfFaceName, info->m_strName.GetString(), LF_FACESIZE - 1);
            // wcsncpy adds no terminator when it cuts a long name, so the last character is set
            // here.
            lf.lfFaceName[LF_FACESIZE - 1] = 0;
            if (info->m_nCharSet != DEFAULT_CHARSET)
                lf.lfCharSet = info->m_nCharSet;
            // The height may be negative or positive; either way its size grows by 4, from -12 to
            // -16 or from 12 to 16.
            lf.lfHeight += lf.lfHeight < 0 ? -4 : 4;
            if (font.CreateFontIndirect(&lf))
                old = dc->SelectObject(&font);
        }
        CRect text = rc;
        text.left += kTextIndent;
        dc->DrawText(info->m_strName, &text, DT_SINGLELINE | DT_VCENTER);
        // The font must be out of the DC before its destructor deletes it at the end of this
        // block.
        if (old != nullptr)
            dc->SelectObject(old);
    }
    // Drawn last, so that the fill does not cover it.
    if (lpDrawItemStruct->itemState & ODS_FOCUS)
        dc->DrawFocusRect(&lpDrawItemStruct->rcItem);
    dc->RestoreDC(saved);
}
