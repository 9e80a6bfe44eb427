/*
 * Paints the option page's title strip by itself, so the static control's own drawing is not used.
 * The first paint derives a bold font from the control's current one and keeps it in the object
 * for later paints.
 */
#include "settings/ui/DlgBanner.h"

#include "platform/base/Styles.h"
#include "platform/ui/frames/VisualManager.h"
#include "platform/ui/gdi/DC.h"

BEGIN_MESSAGE_MAP(CDlgBanner, CStatic)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CDlgBanner::CDlgBanner() = default;

void CDlgBanner::OnPaint()
{
    CPaintDC dc(this);
    // Created once, so a font set after the first paint has no effect. If the control reports no
    // usable font, an 11-pixel "MS Shell Dlg" serves as the base.
    if (m_BoldFont.GetSafeHandle() == nullptr) {
        LOGFONT font{};
        auto handle = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
        CFont* current = handle ? CFont::FromHandle(handle) : nullptr;
        if (current == nullptr || current->GetLogFont(&font) == 0) {
            font.lfHeight = -11;
            wcscpy(font.lfFaceName, L"MS Shell Dlg");
        }
        font.lfWeight = FW_BOLD;
        m_BoldFont.CreateFontIndirect(&font);
    }
    CFont* previous = dc.SelectObject(&m_BoldFont);
    CRect rect;
    GetClientRect(&rect);
    CMFCVisualManager* look = CMFCVisualManager::GetInstance();
    look->OnFillBarBackground(&dc, this, rect);
    dc.SetTextColor(look->GetBarTextColor());
    dc.SetBkMode(TRANSPARENT);
    rect.DeflateRect(5, 0);
    CString text;
    GetWindowText(text);
    dc.DrawText(text, rect, DT_SINGLELINE | DT_LEFT | DT_VCENTER);
    dc.SelectObject(previous);
}
